/*
 * Runs the matching stage on top of StageGame: the theme picks the receptacle and the option
 * template, the whole level is checked before play, and each question then fills the bubble and
 * spawns its options on the grid. A dropped option comes back through its drag callback into
 * SubmissionAttempt, which records it and either ends the question or passes it to
 * WrongOptionDropped. The skin and the grid must be settled before CreateNewOptions runs, because
 * it copies the one and stops at the end of the other. answered_ links BuildQuestion and
 * SubmissionAttempt, so that a question is scored once.
 */
#include "games/matching/game_matching.h"

#include <algorithm>

#include "audio/audio_controller.h"
#include "content/art_by_theme.h"
#include "game/answer.h"
#include "game/drag_functionality.h"
#include "game/game_utils.h"
#include "game/item_check.h"
#include "game/stage_scene.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/renderer2d.h"
#include "platform/touch_area.h"
#include "shell/animation_constants.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"
#include "world/world_bank.h"
#include "world/world_builder.h"

namespace Marblemoor {

using namespace platform;

namespace {
void Trigger(std::string_view event) { EventManager::TriggerEvent(std::string(event)); }

// The stage's world (set before the game's own stage copy is).
int StageWorld() { return GameUtils::stage ? GameUtils::stage->worldID : 0; }

// Accepts null, so a receptacle the scene left unset is skipped; the switch acts on the whole
// object, not just on its renderer.
void Show(SpriteRenderer* r, bool on) {
  if (r) r->object().SetActive(on);
}
}  // namespace

// Each reference into the scene goes through the map; a new Ref member needs its own line here, or
// the copy keeps the reference it was cloned with.
void GameMatching::OnCloned(const CloneMap& map) {
  StageGame::OnCloned(map);
  for (auto& t : optionTemplates) t = map.Remap(t);
  skin = map.Remap(skin);
  optionArt = map.Remap(optionArt);
  answer = map.Remap(answer);
  answerMonster = map.Remap(answerMonster);
  answerJar = map.Remap(answerJar);
  answerOther = map.Remap(answerOther);
  target = map.Remap(target);
  background = map.Remap(background);
  optionBounds = map.Remap(optionBounds);
  optionSizeRenderer = map.Remap(optionSizeRenderer);
}

// Scene creation: every receptacle and the bubble hidden, then the
// theme's background, receptacle and option look.
void GameMatching::PrepareScene() {
  // All three are hidden first because SetAnswerVisuals switches on at most one and hides none.
  Show(answerMonster.get(), false);
  Show(answerJar.get(), false);
  Show(answerOther.get(), false);
  if (Answer* a = answer.get())
    if (Object* b = a->bubble.get()) b->SetActive(false);
  const std::string theme = StageTheme();
  if (ArtByTheme* art = ArtByTheme::getInstance())
    SetFarPicture(background.get(), art->GetBackgroundByTheme(theme));
  SetAnswerVisuals(theme);
  SetOptionVisuals(theme);
}

// Turns the theme into one visible receptacle. For "moor", ReceptacleFor gives Other, sprite 2 and
// scale 2, so answerOther shows answerSprites[2] at twice its size.
void GameMatching::SetAnswerVisuals(const std::string& theme) {
  const ReceptacleLook look = ReceptacleFor(theme);
  switch (look.kind) {
    case Receptacle::None: break;
    case Receptacle::Jar:
      if (SpriteRenderer* jar = answerJar.get()) {
        if (!jar->sprite) jar->sprite = jarPicture.Get();
        Show(jar, true);
      }
      break;
    case Receptacle::Monster:
      if (SpriteRenderer* m = answerMonster.get()) {
        // The sprite is replaced only when there is a picture for this world's monster; otherwise
        // the renderer keeps what it had and is shown all the same.
        if (ArtByTheme* art = ArtByTheme::getInstance())
          if (ArtSprite happy = art->GetMonsterHappyByName(GameUtils::MonsterOfWorld(StageWorld()))) m->sprite = happy;
        Show(m, true);
      }
      break;
    case Receptacle::Other:
      if (SpriteRenderer* o = answerOther.get()) {
        // An index of -1 or one past the list leaves the picture alone, while the scale and the
        // showing still apply.
        if (look.sprite >= 0 && static_cast<size_t>(look.sprite) < answerSprites.size())
          o->sprite = answerSprites[look.sprite].Get();
        o->object().SetLocalScale({look.scale, look.scale, 1});
        Show(o, true);
      }
      break;
  }
}

void GameMatching::SetOptionVisuals(const std::string& theme) {
  if (optionTemplates.empty()) return;
  // The cave look needs the second template; a scene with a single one falls through to the
  // ordinary template and keeps its optionScale.
  if (theme == "cave" && optionTemplates.size() > 1) {
    skin = optionTemplates[1];
    optionScale = 2;
    return;
  }
  skin = optionTemplates[0];
  // The picture is put on the template itself, before any option is spawned, so the copies carry
  // it. Without theme art the look's skin is loaded instead, at 112 pixels a world unit: a width
  // of 2.6 asks for 291.
  if (SpriteRenderer* body = optionArt.get()) {
    ArtByTheme* art = ArtByTheme::getInstance();
    ArtSprite picture = art ? art->GetMatchingArtByTheme(theme) : nullptr;
    if (!picture && !look.skin.empty()) picture = LoadSpriteResource(look.skin, static_cast<int>(look.size.x * 112));
    body->sprite = picture;
  }
}

void GameMatching::SetQuestions(const nlohmann::json& items) {
  stageQuestions = QuestionsWithOptions(items);
  if (const std::string why = Unplayable(); !why.empty()) GiveUp(why);
}

// Reports the first obstacle found. Every question is checked up front, so a bad last item stops
// the level before its first question is shown.
std::string GameMatching::Unplayable() const {
  if (stageQuestions.empty()) return "the level has no items";
  // Only the number of places matters here, and it depends on optionsOnScreen alone, so a unit
  // area will do. Five on screen give 2 rows of 3, six places; three give 1 row of 2; one gives
  // none, which refuses any item.
  const size_t places = MatchingGrid({0, 0, 1, 1}, {0, 0}, stage.optionsOnScreen).size();
  for (const StageQuestion& q : stageQuestions) {
    if (!q.question) return "an item could not be read";
    const std::string& id = q.question->ID;
    if (q.options.empty()) return "the item " + id + " has no options";
    if (q.options.size() > places)
      return "the item " + id + " has " + std::to_string(q.options.size()) + " options for " +
             std::to_string(places) + " places (" + std::to_string(stage.optionsOnScreen) + " on screen)";
    bool anyRight = false;
    for (const auto& o : q.options) {
      if (!o) return "an option of the item " + id + " could not be read";
      if (std::string lacks = WhatItemLacks(*o, stage.optionContents); !lacks.empty())
        return "an option of " + id + ": " + lacks;
      anyRight = anyRight || o->isAnswer;
    }
    // Only a right option ends a question by success, so at least one is required; several are
    // allowed, and the first one dropped counts.
    if (!anyRight) return "the item " + id + " has no right option";
    if (std::string lacks = WhatItemLacks(*q.question, stage.answerContents); !lacks.empty()) return lacks;
  }
  return {};
}

// With an area at (-9.6, -7.8) measuring 9.6 by 7, options of 2.6 and four on screen, the columns
// stand at -7 and -2.2 and the rows at -2.6 and 0.9. If a reference is unset, the earlier
// positions stay.
void GameMatching::GetOptionPositions() {
  const TouchArea2D* area = optionBounds.get();
  const Renderer2D* size = optionSizeRenderer.get();
  if (!area || !size) return;
  const Rect box = size->Bounds();
  optionPositions = MatchingGrid(area->Bounds(), {box.w, box.h}, stage.optionsOnScreen);
}

// Clears the per-question state first, so drops count again; questionNumber must be a valid index
// here.
void GameMatching::BuildQuestion() {
  wrongThisQuestion = 0;
  answered_ = false;
  const StageQuestion& q = stageQuestions[questionNumber];
  if (Answer* a = answer.get()) {
    a->SetItem(stage, *q.question, stage.answerContents);
    ArrangeBubble(*a, bubbleLook);
  }
}

void GameMatching::CreateNewOptions() {
  const StageQuestion& q = stageQuestions[questionNumber];
  Object* tmpl = skin.get();
  if (!tmpl) return;
  // Compares templates rather than theme names, so the face is arranged with the look its own
  // template was built with.
  const OptionLook& faceLook = optionTemplates.size() > 1 && skin == optionTemplates[1] ? caveLook : look;
  Object* drop = target.get();
  // The callbacks hold a Ref, not a bare pointer: an option that outlives the game finds it null
  // and does nothing.
  Ref<GameMatching> self = MakeRef(this);
  for (size_t i = 0; i < q.options.size() && i < optionPositions.size(); ++i) {
    if (!q.options[i]) continue;
    Object* copy = engine().Spawn(*tmpl, optionPositions[i]);
    copy->SetLocalScale({optionScale, optionScale, 1});
    Option* option = copy->GetComponent<Option>();
    if (!option) {
      engine().Destroy(copy);
      continue;
    }
    option->item = q.options[i];
    const OptionContent& c = stage.optionContents;
    option->SetItemProperties(c.hasAudio, c.hasImage, c.hasText, stage.optionCase);
    ArrangeFace(*option, faceLook);
    copy->SetActive(true);
    activeOptions.push_back(MakeRef(option));
    if (DragFunctionality* drag = option->dragFunc.get()) {
      drag->SetDFProperties(option, drop, true, false, false);
      drag->gameCallback.Add([self](Option& o) {
        if (GameMatching* g = self.get()) g->SubmissionAttempt(o);
      });
    }
  }
}

void GameMatching::SubmissionAttempt(Option& option) {
  DragFunctionality* drag = option.dragFunc.get();
  // One right option ends a question; a drop after it only goes home.
  if (answered_ || gameOver() || !option.item || questionNumber >= QuestionCount()) {
    if (drag) drag->ReturnHome();
    return;
  }
  const bool correct = option.item->isAnswer;
  // Recorded before the branch, so wrong drops are logged as well, one record for each drop.
  RecordAnswer(stageQuestions[questionNumber].question->ID, {option.item->ID}, correct);
  if (correct) {
    // Set before the pause that follows, during which the remaining options are still on the board
    // and may be dropped.
    answered_ = true;
    Trigger(EventConstants::questionCorrect);
    if (Object* t = target.get())
      if (Animator* a = t->GetComponent<Animator>()) a->SetTrigger(std::string(Lumora::UI::AnimationConstants::accept));
    // Taken off the list before it is destroyed, so activeOptions holds no reference to a dead
    // option; option is not used after that.
    std::erase_if(activeOptions, [&option](const Ref<Option>& r) { return r.get() == &option; });
    engine().Destroy(&option.object());
    Correct();
    return;
  }
  WrongOptionDropped(option);
}

void GameMatching::Correct() {
  ScoreQuestion();
  if (Answer* a = answer.get())
    if (Object* b = a->bubble.get()) b->SetActive(false);
  StartRoutine(PauseAndLoadNewQuestion(true));
}

}  // namespace Marblemoor
