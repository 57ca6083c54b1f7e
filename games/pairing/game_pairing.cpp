/*
 * Deals every pair of the level onto one board and lets the child drop cards on each other.
 * SetQuestions checks and stores the pairs, ComputeLayout shuffles the places, and NewQuestion
 * gives both cards of a pair the same matchNumber and spawns them. A released card goes through
 * ReleaseCard, which finds its nearest neighbour, to SubmissionAttempt, which compares the
 * numbers. activeOptions is the board itself: the neighbour search reads it, and the game ends
 * when it is empty. The three setup steps must run in that order.
 */
#include "games/pairing/game_pairing.h"

#include <algorithm>
#include <limits>

#include "audio/audio_controller.h"
#include "content/item_bank.h"
#include "game/drag_functionality.h"
#include "game/game_utils.h"
#include "game/item_check.h"
#include "games/pairing/card_places.h"
#include "platform/tween.h"
#include "shell/collection_utils.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"

namespace Marblemoor {

using namespace platform;

namespace {
// Counts from one for the reader: index 2 with the ID "cat" gives card 3 ("cat").
std::string Named(const Item& item, size_t index) {
  return "card " + std::to_string(index + 1) + (item.ID.empty() ? "" : " (\"" + item.ID + "\")");
}
}  // namespace

void GamePairing::OnCloned(const CloneMap& map) {
  StageGame::OnCloned(map);
  cardTemplate = map.Remap(cardTemplate);
  sparkles = map.Remap(sparkles);
}

// Each element is one pair: its item and the first of its "options". A
// level the board cannot be dealt from (no cards, a card without a
// partner, a card that would show nothing) is given up before play.
void GamePairing::SetQuestions(const nlohmann::json& items) {
  stageQuestions.clear();
  ItemBank* bank = ItemBank::GetInstance();
  if (!bank) return GiveUp("there is no item bank to read the cards with");
  if (!items.is_array() || items.empty()) return GiveUp("the level has no cards to pair");
  for (size_t i = 0; i < items.size(); ++i) {
    const nlohmann::json& element = items[i];
    if (!element.is_object()) return GiveUp("entry " + std::to_string(i + 1) + " of the level is not a card");
    StageQuestion q;
    q.question = bank->ExtractThisItem(element);
    // The partner may come as an array or as a single object; any other form leaves the options
    // empty and the level is given up. Of an array, only the first entry is checked and dealt.
    if (auto options = element.find("options"); options != element.end()) {
      if (options->is_array())
        for (const nlohmann::json& o : *options) q.options.push_back(bank->ExtractThisItem(o));
      else if (options->is_object())
        q.options.push_back(bank->ExtractThisItem(*options));
    }
    if (q.options.empty()) return GiveUp(Named(*q.question, i) + " has no partner");
    if (std::string lack = WhatItemLacks(*q.question, stage.answerContents); !lack.empty())
      return GiveUp(Named(*q.question, i) + ": " + lack);
    if (std::string lack = WhatItemLacks(*q.options.front(), stage.optionContents); !lack.empty())
      return GiveUp("the partner of " + Named(*q.question, i) + ": " + lack);
    stageQuestions.push_back(std::move(q));
    // The whole board is asked at once.
    GameUtils::NextQuestion();
  }
}

// Cards grow with the row spacing but never drop below optionScale: spacing 2.75 gives a factor of
// 1.375, spacing 2 gives 1.
float GamePairing::CardScale() const { return optionScale * std::max(1.f, rowSpacing_ / 2.f); }

// Needs the stored questions. The places are shuffled rather than the cards, so NewQuestion can
// hand them out in order; rowSpacing_ is kept for CardScale.
void GamePairing::ComputeLayout() {
  const auto pairs = static_cast<int32_t>(stageQuestions.size());
  rowSpacing_ = BoardShapeFor(pairs).rowSpacing;
  optionPositions = CardPlaces(pairs, screenWidth, screenHeight);
  Lumora::UI::CollectionUtils::Shuffle(optionPositions);
}

void GamePairing::NewQuestion() {
  // The whole board is a single deal, so later calls do nothing.
  if (dealt_ || gameOver()) return;
  dealt_ = true;
  GameUtils::StartQuestionTimer();
  const size_t q = stageQuestions.size();
  // Pair p takes the shuffled places p and p + q: with three pairs, the first pair stands at
  // places 0 and 3.
  for (size_t p = 0; p < q && p < optionPositions.size(); ++p) {
    StageQuestion& question = stageQuestions[p];
    const auto number = static_cast<int32_t>(p);
    question.question->matchNumber = number;
    CreateSingleOption(question.question, optionPositions[p], stage.answerContents, stage.answerCase);
    if (!question.options.empty() && p + q < optionPositions.size()) {
      question.options.front()->matchNumber = number;
      CreateSingleOption(question.options.front(), optionPositions[p + q], stage.optionContents, stage.optionCase);
    }
  }
}

Option* GamePairing::CreateSingleOption(const std::shared_ptr<Item>& item, Vec3 place, const OptionContent& contents,
                                        ItemCase itemCase) {
  Object* tmpl = cardTemplate.get();
  if (!tmpl || !item) return nullptr;
  Option* card = SpawnOption(*tmpl, place, CardScale(), item, contents, itemCase, look);
  if (!card) return nullptr;
  FitFace(*card);
  // Appended in dealing order, which NearestOtherCard relies on to settle equal distances.
  activeOptions.push_back(MakeRef(card));
  if (DragFunctionality* drag = card->dragFunc.get()) {
    // No drop area is passed, because the other cards are the targets; ReleaseCard looks for the
    // partner itself.
    drag->SetDFProperties(card, nullptr, false, false, true);
    Ref<GamePairing> self = MakeRef(this);
    drag->gameCallback.Add([self](Option& dropped) {
      if (GamePairing* g = self.get()) g->ReleaseCard(dropped);
    });
  }
  return card;
}

// A card is narrow: a long word shrinks to fit it, and a picture shown
// alone stands in the middle. The card's pale middle is the word's plate.
void GamePairing::FitFace(Option& card) const {
  if (Object* plate = card.background.get()) plate->SetActive(false);
  TextMesh* text = card.textMesh.get();
  SpriteRenderer* picture = card.image.get();
  const bool word = text && text->object().activeSelf();
  const bool shown = picture && picture->object().activeSelf();
  if (word) {
    const Vec3 s = text->object().localScale();
    // The laid-out width is multiplied by the text's own scale to compare it with 86% of the
    // card's width. A word 3 wide with room for 2 is scaled by 2/3 on both axes, which keeps the
    // letters' proportions.
    const float width = text->LaidOutSize().x * s.x;
    const float room = 0.86f * look.size.x;
    if (width > room) text->object().SetLocalScale({s.x * room / width, s.y * room / width, 1});
  }
  if (shown && !word) {
    // Only the height is reset; x and the depth stay as they were laid out.
    const Vec3 p = picture->object().localPosition();
    picture->object().SetLocalPosition({p.x, 0, p.z});
  }
}

// The nearest other card on the board by the distance between centres; on
// equal distances the one dealt earlier.
Option* GamePairing::NearestOtherCard(const Option& card) const {
  Option* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  const Vec3 from = card.object().position();
  for (const auto& ref : activeOptions) {
    Option* other = ref.get();
    if (!other || other == &card) continue;
    const Vec3 d = other->object().position() - from;
    // The squared distance orders the cards just as the true one would, so no root is taken.
    const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
    if (distance < best) {
      best = distance;
      nearest = other;
    }
  }
  return nearest;
}

// Only the nearest card is tried: touching one farther away does not count, and the card goes
// home. With no other card left, theirs is null and the same path is taken.
void GamePairing::ReleaseCard(Option& card) {
  if (gameOver()) return;
  Option* other = NearestOtherCard(card);
  TouchArea2D* mine = card.objectCollider.get();
  TouchArea2D* theirs = other ? other->objectCollider.get() : nullptr;
  if (mine && theirs && mine->IsTouching(*theirs)) {
    SubmissionAttempt(card, *other);
    return;
  }
  if (DragFunctionality* drag = card.dragFunc.get()) drag->ReturnHome();
}

void GamePairing::SubmissionAttempt(Option& a, Option& b) {
  // kUnmatched is ruled out first, otherwise two cards without a number would count as a pair.
  const bool match = a.item && b.item && a.item->matchNumber != kUnmatched && a.item->matchNumber == b.item->matchNumber;
  if (!match) {
    GameUtils::Incorrect();
    for (Option* card : {&a, &b})
      if (DragFunctionality* drag = card->dragFunc.get()) drag->ReturnHome();
    if (GameUtils::curLives > 0) {
      if (auto* audio = AudioController::getInstance()) audio->Instruction();
    } else {
      // Locked before the game is ended, so that the cards left on the board cannot be picked up.
      LockBoard();
      GameOver();
    }
    return;
  }
  EventManager::TriggerEvent(std::string(EventConstants::questionComplete));
  EventManager::TriggerEvent(std::string(EventConstants::questionCorrect));
  GameUtils::Correct(1);
  // Both cards leave activeOptions before it is tested below, so the last pair ends the game at
  // once, while its vanishing is still running.
  TakeOffBoard(a);
  TakeOffBoard(b);
  StartRoutine(VanishPair(MakeRef(&a), MakeRef(&b)));
  if (activeOptions.empty()) GameOver();
}

// Off the board at once: it can no longer be picked up or paired.
void GamePairing::TakeOffBoard(Option& card) {
  // Dead references are swept out along with the card, so they cannot keep the board from counting
  // as empty.
  std::erase_if(activeOptions, [&card](const Ref<Option>& r) { return !r || r.get() == &card; });
  if (TouchArea2D* area = card.objectCollider.get()) area->SetEnabled(false);
  if (DragFunctionality* drag = card.dragFunc.get()) drag->dragging = false;
}

void GamePairing::LockBoard() {
  for (const auto& ref : activeOptions)
    if (Option* card = ref.get())
      if (TouchArea2D* area = card->objectCollider.get()) area->SetEnabled(false);
}

// The dropped card flies onto its partner, both shrink away with a burst
// of sparkles, then both are hidden.
Routine GamePairing::VanishPair(Ref<Option> moved, Ref<Option> partner) {
  if (!moved || !partner) co_return;
  const Vec3 meet = partner->object().position();
  if (Object* fx = sparkles.get()) engine().Spawn(*fx, {meet.x, meet.y, -3})->SetActive(true);
  const Vec3 from = moved->object().position();
  const Vec3 scale = moved->object().localScale();
  // The flight runs at double pace and the shrinking over the full time: at t = 0.25 the card is
  // halfway there at 75% size, at 0.5 it has arrived at half size, at 1 both are gone. The
  // references are looked up at each step, since a card may be destroyed meanwhile.
  auto apply = [moved, partner, from, meet, scale](float t) {
    const float s = 1 - t;
    if (Option* m = moved.get()) {
      m->object().SetPosition(Vec3::Lerp(from, meet, std::min(1.f, t * 2)));
      m->object().SetLocalScale({scale.x * s, scale.y * s, 1});
    }
    if (Option* p = partner.get()) p->object().SetLocalScale({scale.x * s, scale.y * s, 1});
  };
  co_await Tween({kVanishSeconds, Ease::InOutSine, false, {}}, apply);
  // The cards are switched off, not destroyed.
  for (const Ref<Option>& r : {moved, partner})
    if (Option* card = r.get()) card->object().SetActive(false);
}

}  // namespace Marblemoor
