/*
 * Runs the word-building game from the level's items to the next word. SetQuestions cuts and
 * checks the words; BuildQuestion then sets rightOrder, and PresentQuestion lays out the slots
 * before the tiles, because the spacing picked for the slots also scales the tiles. A drop goes to
 * SubmissionAttempt, and once the row is covered SubmitAll judges it and hands on to Correct or
 * Incorrect. SoundBuildingAnswer and AutoComplete both end in PauseAndLoadNewWord, which moves
 * questionNumber on. rightOrder, submissionItems and targetGOs share one index, the slot's place
 * in the word, and busy_ turns drops away while a word is being finished.
 */
#include "games/building/game_building.h"

#include <algorithm>
#include <map>

#include "audio/audio_controller.h"
#include "content/art_by_theme.h"
#include "game/answer.h"
#include "game/drag_functionality.h"
#include "game/effects_on_click.h"
#include "game/game_utils.h"
#include "game/item_check.h"
#include "game/stage_scene.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/renderer2d.h"
#include "platform/touch_area.h"
#include "shell/animation_constants.h"
#include "shell/collection_utils.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"

namespace Marblemoor {

using namespace platform;
using Lumora::UI::CollectionUtils;

namespace {
constexpr float kPieceGap = 0.5f;    // between the pieces sounded out or built
constexpr float kGlideToSlot = 0.2f;

void Trigger(std::string_view event) { EventManager::TriggerEvent(std::string(event)); }

// Keeps every tile the word needs and as many others as there are places.
size_t FitTiles(std::vector<std::shared_ptr<Item>>& tiles, const std::vector<std::string>* pieces, size_t places) {
  if (tiles.size() <= places) return 0;
  std::map<std::string, int> needed;
  // Counts by ID, so a word with the same letter twice claims two tiles. With no pieces nothing is
  // claimed, and the first tiles in the list fill the places.
  if (pieces)
    for (const std::string& p : *pieces) ++needed[p];
  std::vector<std::shared_ptr<Item>> kept;
  // The first pass only finds how many places are left for other tiles: with 10 places and a word
  // whose 4 pieces all have a tile, spare ends at 6, and a list of 13 tiles loses 3.
  size_t spare = places;
  for (const auto& t : tiles)
    if (t && needed[t->ID] > 0) {
      --needed[t->ID];
      --spare;
    }
  // spare is unsigned, so 11 claimed tiles on 10 places wrap it round to a huge number, which is
  // how the overrun shows. The claimed tiles are still kept, so the list can then stay longer than
  // places.
  if (spare > places) spare = 0;  // the word alone needs more places than there are
  needed.clear();
  if (pieces)
    for (const std::string& p : *pieces) ++needed[p];
  for (const auto& t : tiles) {
    if (t && needed[t->ID] > 0) {
      --needed[t->ID];
      kept.push_back(t);
    } else if (spare > 0) {
      --spare;
      kept.push_back(t);
    }
  }
  const size_t dropped = tiles.size() - kept.size();
  tiles = std::move(kept);
  return dropped;
}
}  // namespace

void GameBuilding::OnCloned(const CloneMap& map) {
  StageGame::OnCloned(map);
  for (auto& t : optionTemplates) t = map.Remap(t);
  answer = map.Remap(answer);
  target = map.Remap(target);
  optionBounds = map.Remap(optionBounds);
  optionRenderer = map.Remap(optionRenderer);
  targetBounds = map.Remap(targetBounds);
  targetRenderer = map.Remap(targetRenderer);
}

// The result points into the word itself, so it holds only while the item lives and its lists stay
// unchanged. Null means the item is not a WordItem or the option type has no pieces; an empty list
// is a different case, which Unplayable reports separately.
const std::vector<std::string>* GameBuilding::PiecesOf(const Item& word, ItemType optionType) {
  const auto* w = dynamic_cast<const WordItem*>(&word);
  if (!w) return nullptr;
  switch (optionType) {
    case ItemType::Letter: return &w->letterOrdering;
    case ItemType::Phoneme: return &w->phonemeOrdering;
    case ItemType::Grapheme: return &w->graphemeOrdering;
    default: return nullptr;
  }
}

// Scene creation: the bubble waits for the first word; the first tile
// template takes the theme's tile art.
void GameBuilding::PrepareScene() {
  if (Answer* a = answer.get())
    if (Object* b = a->bubble.get()) b->SetActive(false);
  if (optionTemplates.empty()) return;
  Object* first = optionTemplates.front().get();
  if (!first) return;
  if (Option* o = first->GetComponent<Option>())
    if (SpriteRenderer* skin = o->skin.get()) {
      // The tile art is looked up by theme first and falls back to look.skin, loaded at
      // look.size.x times 112 cut to a whole number, so 1.5 gives 168. With neither, the
      // template's sprite ends up null.
      ArtByTheme* art = ArtByTheme::getInstance();
      ArtSprite tile = art ? art->GetBuildingArtByTheme(StageTheme()) : nullptr;
      if (!tile && !look.skin.empty()) tile = LoadSpriteResource(look.skin, static_cast<int>(look.size.x * 112));
      skin->sprite = tile;
    }
}

void GameBuilding::SetQuestions(const nlohmann::json& items) {
  stageQuestions = QuestionsWithOptions(items);
  const size_t places = static_cast<size_t>(std::max(0, optionRows * optionColumns));
  for (StageQuestion& q : stageQuestions) {
    const auto* pieces = q.question ? PiecesOf(*q.question, stage.optionType) : nullptr;
    if (size_t dropped = FitTiles(q.options, pieces, places))
      Log::Warning("The word " + (q.question ? q.question->ID : std::string("?")) + " offers " +
                   std::to_string(q.options.size() + dropped) + " tiles for " + std::to_string(places) +
                   " places; " + std::to_string(dropped) + " left out");
  }
  // Runs after the cut, so the check sees the tiles that are left rather than those the level
  // listed.
  if (const std::string why = Unplayable(); !why.empty()) GiveUp(why);
}

std::string GameBuilding::Unplayable() const {
  const ItemType type = stage.optionType;
  if (type != ItemType::Letter && type != ItemType::Phoneme && type != ItemType::Grapheme)
    return "Option type " + std::string(ItemTypeName(type)) + " needs to be configured.";
  if (stageQuestions.empty()) return "the level has no words";
  for (const StageQuestion& q : stageQuestions) {
    if (!q.question) return "a word could not be read";
    const std::string& id = q.question->ID;
    const auto* pieces = PiecesOf(*q.question, type);
    if (!pieces) return "the item " + id + " is not a word";
    if (pieces->empty()) return "the word " + id + " has no pieces";
    if (q.options.empty()) return "the word " + id + " has no tiles";
    // Need minus supply for each piece: a word with two g and one g tile ends at 1 and is refused,
    // while spare tiles only push a count below zero.
    std::map<std::string, int> missing;
    for (const std::string& p : *pieces) ++missing[p];
    for (const auto& t : q.options) {
      if (!t) return "a tile of the word " + id + " could not be read";
      if (std::string lacks = WhatItemLacks(*t, stage.optionContents); !lacks.empty())
        return "a tile of the word " + id + ": " + lacks;
      --missing[t->ID];
    }
    for (const auto& [piece, count] : missing)
      if (count > 0) return "too few tiles to build the word " + id + " (no " + piece + ")";
    if (std::string lacks = WhatItemLacks(*q.question, stage.answerContents); !lacks.empty()) return "the word's " + lacks;
  }
  return {};
}

// Start step: the tile places, shuffled once for the whole stage.
void GameBuilding::GetOptionPositions() {
  const TouchArea2D* area = optionBounds.get();
  const Renderer2D* tile = optionRenderer.get();
  if (!area || !tile) return;
  const Rect box = tile->Bounds();
  optionPositions = TileGrid(area->Bounds(), {box.w, box.h}, optionRows, optionColumns);
  // CreateNewOptions gives tile i position i, so shuffling the places mixes the tiles on screen
  // without touching the option lists.
  CollectionUtils::Shuffle(optionPositions);
}

void GameBuilding::SetRightAnswer() {
  const StageQuestion& q = stageQuestions[questionNumber];
  if (const auto* pieces = q.question ? PiecesOf(*q.question, stage.optionType) : nullptr) {
    rightOrder = *pieces;
    return;
  }
  Log::Warning("Option type " + std::string(ItemTypeName(stage.optionType)) + " needs to be configured.");
}

void GameBuilding::BuildQuestion() {
  wrongThisQuestion = 0;
  busy_ = false;
  SetRightAnswer();
  const StageQuestion& q = stageQuestions[questionNumber];
  if (Answer* a = answer.get()) {
    a->SetItem(stage, *q.question, stage.answerContents);
    ArrangeBubble(*a, bubbleLook);
  }
  submissionItems.assign(rightOrder.size(), {});
}

void GameBuilding::PresentQuestion() {
  CreateTargets();
  CreateNewOptions();
}

// Without a spacing entry for this many pieces, bufferSpace and optionScale keep their present
// values, which may be those of the word before. The drop area is made as wide as the row, so it
// changes with the word's length.
void GameBuilding::GetTargetPositions(int pieces) {
  if (auto spacing = SpacingFor(pieces)) {
    bufferSpace = spacing->bufferSpace;
    optionScale = spacing->optionScale;
  } else {
    Log::Warning("WARNING - Spacing options have not be set up for words requiring " + std::to_string(pieces) +
                 " targets.");
  }
  const Renderer2D* slot = targetRenderer.get();
  const Rect box = slot ? slot->Bounds() : Rect{0, 0, 1, 1};
  SlotRow row = SlotPositions(pieces, box.w, box.h, bufferSpace);
  targetPositions_ = std::move(row.positions);
  if (TouchArea2D* drop = targetBounds.get()) drop->size.x = row.width;
}

void GameBuilding::CreateTargets() {
  GetTargetPositions(static_cast<int>(rightOrder.size()));
  Object* tmpl = target.get();
  if (!tmpl) return;
  for (const Vec3& p : targetPositions_) {
    Object* slot = engine().Spawn(*tmpl, p);
    slot->SetLocalRotation(0);
    slot->SetLocalScale({optionScale, optionScale, 1});
    slot->SetActive(true);
    targetGOs.push_back(slot->SelfRef());
  }
}

void GameBuilding::CreateNewOptions() {
  const StageQuestion& q = stageQuestions[questionNumber];
  if (optionTemplates.empty()) return;
  Object* drop = targetBounds ? &targetBounds->object() : nullptr;
  Ref<GameBuilding> self = MakeRef(this);
  for (size_t i = 0; i < q.options.size() && i < optionPositions.size(); ++i) {
    Object* tmpl = CollectionUtils::RandomMemberOfArray(optionTemplates).get();
    if (!tmpl || !q.options[i]) continue;
    Object* copy = engine().Spawn(*tmpl, optionPositions[i]);
    copy->SetLocalScale({optionScale, optionScale, 1});
    Option* tile = copy->GetComponent<Option>();
    if (!tile) {
      engine().Destroy(copy);
      continue;
    }
    tile->item = q.options[i];
    const OptionContent& c = stage.optionContents;
    tile->SetItemProperties(c.hasAudio, c.hasImage, c.hasText, stage.optionCase);
    ArrangeFace(*tile, look);
    copy->SetActive(true);
    activeOptions.push_back(MakeRef(tile));
    if (DragFunctionality* drag = tile->dragFunc.get()) {
      drag->SetDFProperties(tile, drop, true, false, false);
      drag->gameCallback.Add([self](Option& o) {
        if (GameBuilding* g = self.get()) g->SubmissionAttempt(o);
      });
    }
  }
}

// Plants a dropped tile in the nearest slot and submits the row once each slot is covered. With no
// slots, while busy_ is set or after the game is over, the tile only goes home.
void GameBuilding::SubmissionAttempt(Option& tile) {
  DragFunctionality* drag = tile.dragFunc.get();
  if (!drag || targetGOs.empty() || busy_ || gameOver()) {
    if (drag) drag->ReturnHome();
    return;
  }
  // The nearest slot; the lower index wins a tie.
  const Vec3 at = tile.object().position();
  int32_t placement = 0;
  // A negative best means no slot has been measured yet, so the first live slot is taken at once.
  // For distances 1.2, 0.3 and 0.9 placement is 0, then 1, and stays 1.
  float best = -1;
  for (size_t i = 0; i < targetGOs.size(); ++i) {
    Object* slot = targetGOs[i].get();
    if (!slot) continue;
    const float d = Vec3::Distance(at, slot->position());
    if (best < 0 || d < best) {
      best = d;
      placement = static_cast<int32_t>(i);
    }
  }
  drag->placement = placement;
  if (Animator* a = tile.anim.get()) a->SetBool(std::string(Lumora::UI::AnimationConstants::drag), false);
  const Vec3 slotAt = targetGOs[placement]->position();
  tile.StopRoutine(tile.currLerp);
  tile.currLerp = tile.LerpPosition(&tile.object(), {slotAt.x, slotAt.y, DragFunctionality::kPlantDepth}, kGlideToSlot);
  // A filled slot gives its earlier tile back.
  if (submissionItems[placement]) {
    // Compares placement as well as the entry: a tile moved from slot 0 to slot 2 stays in entry 0
    // while its placement is 2, so it must not be sent home when another tile takes slot 0.
    for (auto& ref : activeOptions) {
      Option* other = ref.get();
      if (!other || other == &tile || !other->dragFunc || other->dragFunc->placement != placement) continue;
      other->StopRoutine(other->currLerp);
      other->dragFunc->ReturnHome();
      GameUtils::ToggleOption(*other, false);
    }
  }
  submissionItems[placement] = MakeRef(&tile);
  // For the same reason coverage is read from the tiles' placement: after that move slot 0 counts
  // as empty although its entry is still set. One uncovered slot is enough to wait for more drops.
  for (size_t i = 0; i < targetGOs.size(); ++i) {
    const bool covered = std::any_of(activeOptions.begin(), activeOptions.end(), [i](const Ref<Option>& r) {
      const Option* o = r.get();
      return o && o->dragFunc && o->dragFunc->placement == static_cast<int32_t>(i);
    });
    if (!covered) return;
  }
  SubmitAll();
}

// Judges the full row slot by slot. For c, a, t filled as c, t, a the first tile matches and
// stays, while t and a go home usable and their entries are emptied; an x would go home greyed.
void GameBuilding::SubmitAll() {
  std::vector<std::string> attempts;
  bool right = true;
  for (size_t i = 0; i < submissionItems.size(); ++i) {
    Option* tile = submissionItems[i].get();
    const std::string id = tile && tile->item ? tile->item->ID : std::string();
    attempts.push_back(id);
    if (i < rightOrder.size() && id == rightOrder[i]) continue;
    right = false;
    if (!tile) continue;
    // A piece of the word in the wrong place goes home usable; a piece
    // the word does not have goes home greyed and stays there.
    const bool belongs = std::find(rightOrder.begin(), rightOrder.end(), id) != rightOrder.end();
    GameUtils::ToggleOption(*tile, !belongs);
    tile->StopRoutine(tile->currLerp);
    if (DragFunctionality* drag = tile->dragFunc.get()) drag->ReturnHome();
    submissionItems[i] = {};
  }
  RecordAnswer(stageQuestions[questionNumber].question->ID, attempts, right);
  if (right) Correct();
  else Incorrect();
}

void GameBuilding::LockAll() {
  // Still, but not greyed: the built word stays bright while it is said.
  for (auto& ref : activeOptions)
    if (Option* o = ref.get()) {
      o->locked = true;
      if (TouchArea2D* area = o->objectCollider.get()) area->SetEnabled(false);
      if (DragFunctionality* drag = o->dragFunc.get()) drag->dragging = false;
    }
}

void GameBuilding::Correct() {
  ScoreQuestion();
  Trigger(EventConstants::questionCorrect);
  if (Answer* a = answer.get())
    if (Object* b = a->bubble.get()) b->SetActive(false);
  // A finished word takes no more drops, sounded out or not.
  busy_ = true;
  LockAll();
  if (stage.optionContents.hasAudio) StartRoutine(SoundBuildingAnswer());
  else StartRoutine(PauseAndLoadNewWord());
}

Routine GameBuilding::SoundBuildingAnswer() {
  // Works on a copy because the routine runs across many frames, and looks each tile up again
  // after its wait. A three-piece word sounds at 0.5, 1.0 and 1.5 seconds, the answer's click
  // effect fires at 2.0, and with a delay of 1.5 the next word comes at 3.5.
  std::vector<Ref<Option>> slots = submissionItems;
  for (auto& ref : slots) {
    co_await WaitSeconds{kPieceGap};
    if (Option* tile = ref.get(); tile && tile->item && tile->item->audioFile)
      AudioController::PlayVoice(tile->item->audioFile);
  }
  co_await WaitSeconds{kPieceGap};
  if (Answer* a = answer.get())
    if (EffectsOnClick* click = a->onClick.get()) click->MouseDown();
  co_await PauseAndLoadNewWord();
}

// The order of the checks decides the outcome: having no lives left ends the game even on a second
// wrong word, so AutoComplete starts only while a life remains.
void GameBuilding::Incorrect() {
  GameUtils::Incorrect();
  ++wrongThisQuestion;
  if (GameUtils::curLives <= 0) {
    GameOver();
    return;
  }
  if (wrongThisQuestion >= 2) {
    StartRoutine(AutoComplete());
    return;
  }
  if (questionNumber < stage.totalQuestions - 1)
    if (auto* audio = AudioController::getInstance()) audio->Instruction();
}

// Builds the word from the tiles in play and goes on without calling ScoreQuestion. busy_ and
// LockAll come before the first wait, so no drop can shift the tiles meanwhile.
Routine GameBuilding::AutoComplete() {
  busy_ = true;
  GameUtils::SendGameEvent("autoComplete");
  LockAll();
  std::vector<RoutineRef> moves;
  std::vector<Option*> used;
  const bool speak = stage.optionContents.hasAudio;
  for (size_t i = 0; i < rightOrder.size() && i < targetGOs.size(); ++i) {
    // Each tile builds one piece: a word with a letter twice takes two tiles.
    Option* tile = nullptr;
    for (auto& ref : activeOptions) {
      Option* o = ref.get();
      if (o && o->item && o->item->ID == rightOrder[i] && std::find(used.begin(), used.end(), o) == used.end()) {
        tile = o;
        break;
      }
    }
    if (!tile) continue;
    used.push_back(tile);
    // A raw pointer may be stale after the wait, so the tile is held by a Ref and fetched again;
    // if the tile or its slot is gone, the piece is skipped.
    const Ref<Option> keep = MakeRef(tile);
    co_await WaitSeconds{kPieceGap};
    tile = keep.get();
    Object* slot = targetGOs[i].get();
    if (!tile || !slot) continue;
    if (speak && tile->item->audioFile) AudioController::PlayVoice(tile->item->audioFile);
    tile->StopRoutine(tile->currLerp);
    Object* moving = tile->root ? tile->root.get() : &tile->object();
    moves.push_back(tile->lerpObject(0, moving, slot, kGlideToSlot));
  }
  // moves lives in the routine's own frame, so the captured reference stays valid across the wait.
  // With no moves at all the condition is true at once.
  auto settled = [&moves] {
    return std::none_of(moves.begin(), moves.end(), [](const RoutineRef& r) { return r.Running(); });
  };
  co_await WaitUntil{settled};
  if (Answer* a = answer.get())
    if (Object* b = a->bubble.get()) b->SetActive(false);
  co_await PauseAndLoadNewWord();
}

// The wait comes first so the finished word stays in view. busy_ is cleared only after ClearWord
// has removed the tiles, so no drop is taken in between.
Routine GameBuilding::PauseAndLoadNewWord() {
  co_await WaitSeconds{delayBetweenQuestions};
  ClearWord();
  ++questionNumber;
  busy_ = false;
  NewQuestion();
}

void GameBuilding::ClearWord() {
  DestroyActiveOptions();
  for (auto& ref : targetGOs)
    if (Object* slot = ref.get()) engine().Destroy(slot);
  targetGOs.clear();
  submissionItems.clear();
}

}  // namespace Marblemoor
