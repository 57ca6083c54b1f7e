/*
 * Runs the feeding game on a list of checked questions. SetQuestions fills stageQuestions or gives
 * the level up, BuildQuestion puts the item in the bubble, and PresentQuestion spawns the options
 * and routes their drops to SubmissionAttempt. A right option is taken out of activeOptions and
 * destroyed, and what is left in that list decides when CorrectComplete ends the question. A wrong
 * one goes to the shared WrongOptionDropped. Art is set in two steps: PrepareScene for the
 * background and treats, Awake for the monster.
 */
#include "games/collection/game_collection.h"

#include <algorithm>

#include "audio/audio_controller.h"
#include "audio/characters/monster_rig.h"
#include "content/art_by_theme.h"
#include "content/asset_manager.h"
#include "content/item_bank.h"
#include "game/drag_functionality.h"
#include "game/game_utils.h"
#include "game/item_check.h"
#include "game/option.h"
#include "game/stage_scene.h"
#include "games/collection/monster_rig.h"
#include "platform/image.h"
#include "shell/collection_utils.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"
#include "world/world_bank.h"
#include "world/world_builder.h"

namespace Marblemoor {

using namespace platform;

namespace {
int StageWorld() { return GameUtils::stage ? GameUtils::stage->worldID : 0; }
}  // namespace

void GameCollection::OnCloned(const CloneMap& map) {
  StageGame::OnCloned(map);
  for (auto& t : optionTemplates) t = map.Remap(t);
  optionArt = map.Remap(optionArt);
  monsterWM = map.Remap(monsterWM);
  monsterRig = map.Remap(monsterRig);
  monsterAnswer = map.Remap(monsterAnswer);
  target = map.Remap(target);
  for (auto& d : demoOptions) d = map.Remap(d);
  demoMonster = map.Remap(demoMonster);
  background = map.Remap(background);
}

// Scene creation: the theme's background and the world's treats; after the
// common steps, the world's monster.
void GameCollection::PrepareScene() {
  ClearAnswerMarker();
  ArtByTheme* art = ArtByTheme::getInstance();
  // Without the art lookup the scene keeps the pictures it was built with; the treat is likewise
  // replaced only when the world has one.
  if (!art) return;
  SetFarPicture(background.get(), art->GetBackgroundByTheme(StageTheme()));
  if (auto treat = art->GetCollectionArtByWorld(StageWorld())) {
    if (SpriteRenderer* o = optionArt.get()) o->sprite = treat;
    for (auto& d : demoOptions)
      if (Image* img = d.get()) img->sprite = treat;
  }
}

void GameCollection::Awake() {
  StageGame::Awake();
  SetMonsterArt();
}

void GameCollection::SetMonsterArt() {
  // Until the world's bundle has loaded, the built-in pictures of the
  // same monster.
  const std::string name = GameUtils::MonsterOfWorld(stage.worldID);
  // The built-in poses go in first and the bundle's poses over them, so a world without a loaded
  // bundle still has a face. A monster name with no index skips the first step.
  if (Object* m = monsterRig.get(); m && ArtByTheme::GetIndexByMonster(name) >= 0)
    SetMonsterPoses(*m, BuiltInMonsterPoses(name));
  std::shared_ptr<const MonsterAnim> bundle;
  if (AssetManager* assets = AssetManager::GetInstance()) bundle = assets->GetWorldAnims(stage.worldID);
  if (Object* m = monsterRig.get(); m && bundle && bundle->monsterAnim)
    SetMonsterPoses(*m, [set = bundle->monsterAnim](const std::string& pose) { return set->Pose(pose); });
  // Has to follow both pose steps, since it copies whatever sprite the rig's happy face holds by
  // then.
  if (Image* d = demoMonster.get())
    if (Object* m = monsterRig.get())
      if (Object* happy = m->FindChild("rig/happy"))
        if (auto* s = happy->GetComponent<SpriteRenderer>(); s && s->sprite) d->sprite = s->sprite;
}

// One bad item gives up the whole level at once. Unreadable options are only left out, but those
// that remain must have their contents and include a right one.
void GameCollection::SetQuestions(const nlohmann::json& items) {
  stageQuestions.clear();
  ItemBank* bank = ItemBank::GetInstance();
  if (!bank || !items.is_array() || items.empty()) {
    GiveUp("the level has no items");
    return;
  }
  for (const nlohmann::json& element : items) {
    StageQuestion q;
    q.question = bank->ExtractThisItem(element);
    if (!q.question) {
      GiveUp("an item of the level could not be read");
      return;
    }
    if (std::string lack = WhatItemLacks(*q.question, stage.answerContents); !lack.empty()) {
      GiveUp(lack);
      return;
    }
    const auto options = element.is_object() ? element.find("options") : element.end();
    if (element.is_object() && options != element.end()) {
      // The options may be a list or a single entry; a single one is wrapped and handled as a list
      // of one.
      const nlohmann::json list = options->is_array() ? *options : nlohmann::json::array({*options});
      for (const nlohmann::json& o : list)
        if (auto item = bank->ExtractThisItem(o)) q.options.push_back(std::move(item));
    }
    // The cut comes before the check for a right option: if the only right one of eight is the
    // seventh, it is lost and the level is given up.
    if (q.options.size() > kPlaces) q.options.resize(kPlaces);  // no place for the rest
    const std::string name = "item \"" + q.question->ID + "\"";
    if (q.options.empty()) {
      GiveUp(name + " has no options");
      return;
    }
    if (std::none_of(q.options.begin(), q.options.end(), [](const auto& o) { return o->isAnswer; })) {
      GiveUp(name + " has no right option");
      return;
    }
    for (const auto& o : q.options)
      if (std::string lack = WhatItemLacks(*o, stage.optionContents); !lack.empty()) {
        GiveUp(lack);
        return;
      }
    stageQuestions.push_back(std::move(q));
  }
}

void GameCollection::ComputeLayout() { optionPositions.assign(kOptionPositions.begin(), kOptionPositions.end()); }

// Hides the bubble and each kind of content, so a question that shows only text does not keep the
// picture of the one before.
void GameCollection::ClearAnswerMarker() {
  Answer* a = monsterAnswer.get();
  if (!a) return;
  if (Object* b = a->bubble.get()) b->SetActive(false);
  if (TextMesh* t = a->textMesh.get()) t->object().SetActive(false);
  if (SpriteRenderer* i = a->image.get()) i->object().SetActive(false);
  if (Object* icon = a->audioIcon.get()) icon->SetActive(false);
}

// The item in the monster's bubble, spoken when the contents have sound.
void GameCollection::BuildQuestion() {
  wrongThisQuestion = 0;
  ClearAnswerMarker();
  const StageQuestion& q = stageQuestions[questionNumber];
  if (Answer* a = monsterAnswer.get(); a && q.question) {
    a->SetItem(stage, *q.question, stage.answerContents);
    ArrangeMarker(*a);
  }
}

void GameCollection::PresentQuestion() {
  const StageQuestion& q = stageQuestions[questionNumber];
  Ref<GameCollection> self = MakeRef(this);
  for (size_t i = 0; i < q.options.size() && i < optionPositions.size(); ++i) {
    Ref<Object> pick = Lumora::UI::CollectionUtils::RandomMemberOfArray(optionTemplates);
    Object* tmpl = pick.get();
    if (!tmpl) continue;
    Object* copy = engine().Spawn(*tmpl, optionPositions[i]);
    copy->SetLocalRotation(0);
    Option* option = copy->GetComponent<Option>();
    if (!option) {
      engine().Destroy(copy);
      continue;
    }
    option->item = q.options[i];
    const OptionContent& c = stage.optionContents;
    option->SetItemProperties(c.hasAudio, c.hasImage, c.hasText, stage.optionCase);
    ArrangeFace(*option, look);
    copy->SetActive(true);
    if (DragFunctionality* drag = option->dragFunc.get()) {
      drag->SetDFProperties(option, target.get(), true, false, false);
      // The callback looks the game up through a Ref at each drop, so an option that outlives the
      // game calls nothing.
      drag->gameCallback.Add([self](Option& o) {
        if (GameCollection* g = self.get()) g->SubmissionAttempt(o);
      });
    }
    activeOptions.push_back(MakeRef(option));
  }
}

// Judges one drop by the item's isAnswer flag and records it by itself, so finishing a question
// with three right options takes at least three recorded answers.
void GameCollection::SubmissionAttempt(Option& option) {
  if (gameOver() || !option.item || questionNumber >= QuestionCount()) return;
  const StageQuestion& q = stageQuestions[questionNumber];
  const bool correct = option.item->isAnswer;
  RecordAnswer(q.question ? q.question->ID : std::string(), {option.item->ID}, correct);
  GameUtils::StartQuestionTimer();  // the next drop is timed from this one
  if (correct) {
    EventManager::TriggerEvent(std::string(EventConstants::questionCorrect));
    if (Animator* m = monsterWM.get()) m->SetTrigger("eat");
    // The eaten option leaves the list before the search below; left in, it could still count as a
    // right one. With three right options the first two drops leave rightLeft true and the third
    // ends the question.
    std::erase_if(activeOptions, [&](const Ref<Option>& o) { return !o || o.get() == &option; });
    engine().Destroy(&option.object());
    const bool rightLeft = std::any_of(activeOptions.begin(), activeOptions.end(), [](const Ref<Option>& o) {
      return o && o->item && o->item->isAnswer;
    });
    if (!rightLeft) CorrectComplete();
    return;
  }
  WrongOptionDropped(option);
}

// Scores the question once, when its last right option is eaten, not for each treat.
void GameCollection::CorrectComplete() {
  ScoreQuestion();
  if (Answer* a = monsterAnswer.get())
    if (Object* b = a->bubble.get()) b->SetActive(false);
  StartRoutine(PauseAndLoadNewQuestion(true));
}

}  // namespace Marblemoor
