/*
 * Runs a sorting stage from level data to the last answer. SetQuestions reads and checks the
 * items, CreateTargets makes the bins once, and CreateQuestion then puts up one item at a time,
 * whose drop comes back through SubmissionAttempt. Bins and answers are linked by index: bin i
 * stands for option i of every question. The flag awaiting_ is true only while an item may be
 * dropped, which keeps one item from being judged twice.
 */
#include "games/sorting/game_sorting.h"

#include "audio/audio_controller.h"
#include "content/item_bank.h"
#include "game/drag_functionality.h"
#include "game/effects_on_click.h"
#include "game/effects_on_event.h"
#include "game/game_utils.h"
#include "game/item_check.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "shell/animation_constants.h"
#include "shell/collection_utils.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"

namespace Marblemoor {

using namespace platform;
using Lumora::UI::AnimationConstants;

// Points the copied references at the clone's own objects; a reference left out here would still
// lead to the original's.
void GameSorting::OnCloned(const CloneMap& map) {
  StageGame::OnCloned(map);
  for (auto& t : itemTemplates) t = map.Remap(t);
  binTemplate = map.Remap(binTemplate);
  targetRenderer = map.Remap(targetRenderer);
  targetBounds = map.Remap(targetBounds);
  cheer = map.Remap(cheer);
}

// As in building: the question from the element, the categories from
// every element of its "options".
void GameSorting::SetQuestions(const nlohmann::json& items) {
  stageQuestions.clear();
  ItemBank* bank = ItemBank::GetInstance();
  if (!bank || !items.is_array() || items.empty()) return GiveUp("the level has no items");
  for (const nlohmann::json& element : items) {
    StageQuestion q;
    q.question = bank->ExtractThisItem(element);
    if (element.is_object())
      if (auto options = element.find("options"); options != element.end()) {
        // A lone value is wrapped in an array, so "options": x is read just like "options": [x].
        const nlohmann::json list = options->is_array() ? *options : nlohmann::json::array({*options});
        for (const nlohmann::json& o : list) q.options.push_back(bank->ExtractThisItem(o));
      }
    stageQuestions.push_back(std::move(q));
  }
  if (std::string why = Unplayable(); !why.empty()) GiveUp(why);
}

// Every item must be shown as the stage asks and have a bin to go into;
// a level of no items would record a star for nothing.
std::string GameSorting::Unplayable() const {
  if (stageQuestions.empty()) return "there is no item to sort";
  // The bins are made from the first question alone, so only its categories are checked for being
  // showable.
  const auto& categories = stageQuestions.front().options;
  if (categories.empty()) return "the first item has no categories to make bins of";
  for (const auto& c : categories)
    if (std::string lacks = c ? WhatItemLacks(*c, stage.optionContents) : "a bin has no category"; !lacks.empty())
      return "bin " + lacks;
  for (size_t i = 0; i < stageQuestions.size(); ++i) {
    const StageQuestion& q = stageQuestions[i];
    const std::string which = "item " + std::to_string(i + 1);
    if (std::string lacks = q.question ? WhatItemLacks(*q.question, stage.answerContents) : "it is missing";
        !lacks.empty())
      return which + ": " + lacks;
    bool fits = false;
    // Only an answer that has a bin at its index counts. With three bins, a question whose sole
    // answer is its fourth option is reported as unplayable.
    for (size_t k = 0; k < q.options.size() && k < categories.size(); ++k)
      fits = fits || (q.options[k] && q.options[k]->isAnswer);
    if (!fits) return which + " belongs in none of the bins";
  }
  return {};
}

// The bins, once per stage, from the first question's categories.
void GameSorting::CreateTargets() {
  Object* tmpl = binTemplate.get();
  if (!tmpl || stageQuestions.empty()) return;
  const std::vector<std::shared_ptr<Item>>& categories = stageQuestions.front().options;
  Vec2 binSize{1, 1};
  // The size is measured on the bin template's renderer; without one, the row is laid out for bins
  // of 1 by 1.
  if (const Renderer2D* r = targetRenderer.get()) {
    const Rect b = r->Bounds();
    binSize = {b.w, b.h};
  }
  BinRow current;
  current.bufferSpace = bufferSpace;
  current.itemScale = itemScale;
  current.targetScale = targetScale;
  const BinRow row = GetTargetPositions(categories.size(), binSize, current);
  if (!row.supported) Log::Info(kUnsupportedBinCount);
  // Written back to the fields because CreateQuestion later reads itemScale: with seven bins, both
  // the bins and the items are shown at 0.9.
  bufferSpace = row.bufferSpace;
  itemScale = row.itemScale;
  targetScale = row.targetScale;
  // The drop area is stretched to the whole row, so it covers the gaps between bins too.
  if (TouchArea2D* bounds = targetBounds.get()) bounds->size.x = row.width;
  for (size_t i = 0; i < categories.size(); ++i) {
    Object* copy = engine().Spawn(*tmpl, row.places[i]);
    copy->SetLocalRotation(0);
    copy->SetLocalScale({targetScale, targetScale, 1});
    Option* bin = copy->GetComponent<Option>();
    if (!bin) {
      engine().Destroy(copy);
      continue;
    }
    copy->SetName("bin" + std::to_string(i));
    bin->item = categories[i];
    const OptionContent& c = stage.optionContents;
    bin->SetItemProperties(c.hasAudio, c.hasImage, c.hasText, stage.optionCase);
    // A bin that can be heard wears a small loudspeaker.
    if (Object* badge = copy->FindDescendant("speakerBadge")) {
      EffectsOnClick* click = bin->onClick.get();
      badge->SetActive(click && click->audioClip);
    }
    copy->SetActive(true);
    targets.push_back(MakeRef(bin));
  }
}

// A new item above the bins.
void GameSorting::CreateQuestion() {
  // Kept false until the item is fully set up, so no drop is accepted halfway through.
  awaiting_ = false;
  if (itemTemplates.empty()) return;
  Object* tmpl = Lumora::UI::CollectionUtils::RandomMemberOfArray(itemTemplates).get();
  if (!tmpl) return;
  Object* copy = engine().Spawn(*tmpl, itemPlace);
  copy->SetLocalRotation(0);
  copy->SetLocalScale({itemScale, itemScale, 1});
  Option* item = copy->GetComponent<Option>();
  DragFunctionality* drag = copy->GetComponent<DragFunctionality>();
  if (!item || !drag) {
    engine().Destroy(copy);
    return;
  }
  activeOptions.push_back(MakeRef(item));
  item->item = stageQuestions[static_cast<size_t>(questionNumber)].question;
  const OptionContent& c = stage.answerContents;
  item->SetItemProperties(c.hasAudio, c.hasImage, c.hasText, stage.answerCase);
  ArrangeFace(*item, itemLook);
  drag->SetDFProperties(item, targetBounds ? &targetBounds->object() : nullptr, true, false, false);
  // The callback holds a Ref instead of a bare pointer, so a drop reported after the game is gone
  // does nothing.
  Ref<GameSorting> self = MakeRef(this);
  drag->gameCallback.Add([self](Option& o) {
    if (GameSorting* g = self.get()) g->SubmissionAttempt(o);
  });
  copy->SetActive(true);
  awaiting_ = true;
  StartRoutine(SayItem(MakeRef(item)));
}

// The word is said as its picture appears, so that a child who cannot
// read yet knows what it is.
Routine GameSorting::SayItem(Ref<Option> item) {
  co_await WaitSeconds{kSayItemDelay};
  Option* o = item.get();
  // Everything is looked up again after the wait, since the item may have been dropped or
  // destroyed meanwhile; a word is not said for an item already judged.
  if (!o || !awaiting_ || !o->item || !o->item->audioFile || !stage.answerContents.hasAudio) co_return;
  AudioController::PlayVoice(o->item->audioFile);
}

// Judges a drop by the nearest bin, not by the exact spot, so an item let go in a gap still counts
// as an answer. A drop that cannot be judged now is sent home without being recorded.
void GameSorting::SubmissionAttempt(Option& item) {
  if (!awaiting_ || gameOver() || targets.empty() || questionNumber >= QuestionCount()) {
    if (DragFunctionality* drag = item.dragFunc.get()) drag->ReturnHome();
    return;
  }
  // The nearest bin; on equal distances the lower index.
  size_t index = 0;
  // A negative best means no bin has been measured yet. With distances 3.4, 1 and 1 the index ends
  // at 1.
  float best = -1;
  const Vec3 at = item.object().position();
  for (size_t i = 0; i < targets.size(); ++i) {
    const Option* bin = targets[i].get();
    if (!bin) continue;
    const float d = Vec3::Distance(at, bin->object().position());
    if (best < 0 || d < best) {
      best = d;
      index = i;
    }
  }
  // Closed before anything else happens, and opened again only when CreateQuestion has put up the
  // next item.
  awaiting_ = false;
  const StageQuestion& q = stageQuestions[static_cast<size_t>(questionNumber)];
  // Judged by index: a question with fewer categories than bins has none
  // at the higher bins, and those are wrong.
  const std::shared_ptr<Item> category = index < q.options.size() ? q.options[index] : nullptr;
  const Option* bin = targets[index].get();
  const bool correct = category && category->isAnswer;
  // When the question has no category at this index, the bin's own category is recorded, so the
  // record still tells where the item went.
  const std::string categoryId = category ? category->ID : (bin && bin->item ? bin->item->ID : std::string());
  RecordAnswer(categoryId, {item.item ? item.item->ID : std::string()}, correct);
  // The item can no longer be dragged while it sinks or while the wrong answer is played out.
  if (DragFunctionality* drag = item.dragFunc.get()) drag->SetEnabled(false);
  if (Animator* anim = bin ? bin->anim.get() : nullptr)
    anim->SetTrigger(std::string(correct ? AnimationConstants::accept : AnimationConstants::reject));
  if (correct) {
    if (EffectsOnEvent* fx = cheer.get(); fx && bin) {
      const Vec3 p = bin->object().position();
      // Moved before the events are triggered, so that sparkles they set off appear 0.8 above the
      // centre of the chosen bin.
      fx->instancePosition = {p.x, p.y + 0.8f, -3};
    }
    EventManager::TriggerEvent(std::string(EventConstants::questionComplete));
    EventManager::TriggerEvent(std::string(EventConstants::questionCorrect));
    GameUtils::Correct(1);
    // The item drops into its bin while the next one waits.
    std::erase_if(activeOptions, [&item](const Ref<Option>& o) { return !o || o.get() == &item; });
    // The item is off activeOptions by now, so this routine destroys it itself. If the bin is
    // gone, it sinks from where it was dropped.
    StartRoutine(SinkIntoBin(item.object().SelfRef(), bin ? bin->object().position() : at));
    StartRoutine(PauseAndLoadNewQuestion(true));
  } else {
    StartRoutine(IncorrectRoutine());
  }
}

Routine GameSorting::SinkIntoBin(Ref<Object> item, Vec3 bin) {
  Object* o = item.get();
  if (!o) co_return;
  const Vec3 from = o->position();
  // The item keeps its own z, so its depth does not change on the way down.
  const Vec3 to{bin.x, bin.y + 0.4f, from.z};
  const Vec3 size = o->localScale();
  TweenOptions options{kSinkSeconds, Ease::InOutSine};
  // Captures a Ref and looks it up at each step, so the tween runs on harmlessly if the item is
  // destroyed midway.
  auto apply = [item, from, to, size](float t) {
    if (Object* moving = item.get()) {
      moving->SetPosition(Vec3::Lerp(from, to, t));
      // Shrinks evenly from full size to 0.3 of it, passing 0.65 at t = 0.5; multiplying by the
      // starting size keeps the itemScale of crowded rows.
      const float s = 1 - 0.7f * t;
      moving->SetLocalScale({size.x * s, size.y * s, 1});
    }
  };
  co_await Tween(options, apply);
  if (Object* done = item.get()) engine().Destroy(done);
}

Routine GameSorting::IncorrectRoutine() {
  // Called before curLives is tested below, so that the test sees the count after this mistake.
  GameUtils::Incorrect();
  for (auto& ref : activeOptions)
    if (Option* o = ref.get()) o->object().SetActive(false);
  // questionNumber counts from 0, so in a stage of ten questions a mistake at number 9 ends the
  // stage even with lives left.
  if (GameUtils::curLives <= 0 || questionNumber == stage.totalQuestions - 1) {
    GameOver();
    co_return;
  }
  if (auto* audio = AudioController::getInstance()) audio->Instruction();
  co_await WaitSeconds{InstructionLength()};
  // Passes false where the right answer passes true; awaited here, so the next item comes only
  // after the instruction's length has gone by.
  co_await PauseAndLoadNewQuestion(false);
}

}  // namespace Marblemoor
