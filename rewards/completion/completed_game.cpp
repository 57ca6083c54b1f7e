/*
 * Runs the result screen: Start looks up the worlds, sets monster, voice and text, credits the
 * Marbles and shows the buttons, while the Stars routine lights the stars and then opens the
 * reward. Both buttons lead to RewardThenAction, which may first present the reward and then calls
 * Leave or Replay. Mastered is another way out, by timer or press. The flags rewardCollected,
 * rewardAnimationPlayed and actionTaken tell these overlapping routines what has been done.
 */
#include "rewards/completion/completed_game.h"

#include "audio/characters/monster_rig.h"

#include "audio/characters/actor_reference.h"
#include "audio/characters/character_voice.h"
#include "audio/feedback_bank.h"
#include "content/asset_manager.h"
#include "game/game_utils.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/ui_system.h"
#include "rewards/money_move_animation.h"
#include "rewards/reward_count.h"
#include "rewards/top_bar.h"
#include "service/player.h"
#include "service/user_api.h"
#include "shell/overlay_screen.h"
#include "shell/ui_route_controller.h"
#include "world/world_bank.h"
#include "world/world_builder.h"

namespace Marblemoor {

using namespace platform;

namespace {
void Route(const char* name) {
  if (auto* routes = Lumora::UI::UIRouteController::getInstance()) routes->InvokeRoute(name);
}
void Show(const Ref<Object>& o, bool on = true) {
  if (o) o->SetActive(on);
}
}  // namespace

UsageData CompletedGame::Usage() const {
  const Stage* s = GameUtils::stage ? &*GameUtils::stage : nullptr;
  return {{"world", static_cast<int64_t>(s ? s->worldID : 0)}, {"stage", s ? s->ID : std::string()},
          {"stars", static_cast<int64_t>(stars)}};
}

void CompletedGame::Start() {
  PageVisit::Start();
  startTime = static_cast<float>(engine().time());
  // The routine's first half-second wait lets the rest of Start run, so marblesEarned is set
  // before the reward text needs it.
  StartRoutine(Stars());
  const int32_t worldId = GameUtils::stage ? GameUtils::stage->worldID : 0;
  // An unknown ID leaves world at its default and nextWorld empty; the latter is read as having no
  // next world.
  if (const World* w = WorldBank::GetWorld(worldId)) world = *w;
  if (const World* n = WorldBank::GetWorld(worldId + 1)) nextWorld = *n;

  const ResultRow& row = ResultFor(stars);
  std::shared_ptr<const MonsterAnim> anims;
  if (AssetManager* assets = AssetManager::GetInstance()) anims = assets->GetWorldAnims(worldId);
  Log::Info("CompletedGame.Start(): " + (anims ? anims->monsterName : std::string("no monster set")));
  Log::Info("CompletedGame.Start(): " + std::to_string(worldId));
  if (Animator* monster = worldMonster.get()) {
    // The built-in pictures of the world's monster until its bundle has
    // loaded; then the bundle's.
    SetMonsterPoses(monster->object(), BuiltInMonsterPoses(world.monster));
    if (anims && anims->monsterAnim)
      SetMonsterPoses(monster->object(), [set = anims->monsterAnim](const std::string& p) { return set->Pose(p); });
    monster->SetTrigger(row.trigger);
  }
  const std::string& line = row.lines[static_cast<size_t>(Random::Range(0, static_cast<int>(row.lines.size())))];
  // The mascot says the line (its mouth moves while it plays) and cheers
  // for any star.
  if (Clip clip = FeedbackBank::GetPhrase(line)) CharacterVoice::Speak(clip, Actor::tibo);
  if (ActorReference* tibo = ActorReference::GetActor(Actor::tibo); tibo && tibo->anim && stars > 0)
    tibo->anim->SetTrigger("Happy");
  if (info) info->text = row.info;

  marblesEarned = CalculateReward();
  // Credited at once, before any animation, so leaving early does not change what the player gets.
  if (marblesEarned > 0) Lumora::API::Player::ModifyMarbles(marblesEarned);
  if (AudioController::getInstance()) {
    const Clip& tune = (row.masteredTune ? masteredMusic : tryAgainMusic)[TuneIndex(WorldBuilder::theme)];
    if (tune) AudioController::PlayQuickBackground(tune);
  }
  Show(replay);
  Show(next);
}

int64_t CompletedGame::CalculateReward() {
  RewardState s;
  s.stars = stars;
  s.oldStarsEarned = GameUtils::oldStarsEarned;
  s.isLastStage = GameUtils::isLastStage;
  s.worldMastered = WorldBank::IsWorldMastered(world);
  s.worldComplete = WorldBank::IsWorldComplete(world);
  s.nextWorldExists = nextWorld.has_value();
  s.nextWorldUnlocked = nextWorld && nextWorld->unlocked;
  int64_t total = 0;
  bool bookChecked = false;
  for (const RewardDraw& d : RewardDraws(s)) {
    // The book check runs once, just before the first draw that is neither Base nor Mastery; if
    // there is no such draw, it runs after the loop.
    if (d.row != RewardRow::Base && d.row != RewardRow::Mastery && !bookChecked) {
      bookChecked = true;
      // The second argument is the stars gained over the earlier result: 3 now against 1 before
      // gives 2.
      if (WorldBank::IsWorldMasteredFirstTime(world, stars - s.oldStarsEarned)) {
        auto book = Lumora::API::Player::GetBook(world.ID);
        if (book) Lumora::API::UserAPI::UpdateUserWorld(world.ID, book, [](auto, auto) {});
      }
    }
    if (d.row == RewardRow::Completion) Log::Info("reward 2");
    if (d.row == RewardRow::LastStage) Log::Info("reward 1");
    total += Draw(d.table, Random::Range(0, 5));
  }
  if (!bookChecked && WorldBank::IsWorldMasteredFirstTime(world, stars - s.oldStarsEarned)) {
    auto book = Lumora::API::Player::GetBook(world.ID);
    if (book) Lumora::API::UserAPI::UpdateUserWorld(world.ID, book, [](auto, auto) {});
  }
  return total;
}

// With 2 stars the first lights at 0.5 s, the second at 1.0 s and the reward opens at 1.5 s. With
// none, the loop ends at once and OpenReward merely marks the reward as collected.
Routine CompletedGame::Stars() {
  co_await WaitSeconds{0.5f};
  const Ref<Object>* shown[] = {&firstStar, &secondStar, &thirdStar};
  for (int i = 0; i < 3; ++i) {
    if (stars <= i || !*shown[i]) break;
    (*shown[i])->SetActive(true);
    co_await WaitSeconds{0.5f};
  }
  ShowReward();
  OpenReward();
}

void CompletedGame::ShowReward() {
  if (stars > 0) {
    Show(chestAnimation);
    Show(rewardPopup);
  }
}

void CompletedGame::OpenReward() {
  if (rewardCollected) return;
  // Set before the star check, so whichever of Stars and RewardThenAction comes second finds the
  // work done, even at zero stars.
  rewardCollected = true;
  if (stars <= 0) return;
  if (rewardText) rewardText->text = "You Earned " + std::to_string(marblesEarned) + " Marble Bits!";
  StartRoutine(RewardAnimation());
}

Routine CompletedGame::RewardAnimation() {
  if (rewardAnimationPlayed) co_return;
  if (RewardCount* c = RewardCount::instance.get()) c->PlayAnimation(7.5f);
  co_await WaitSeconds{6};
  // Stays false during the 6 second wait, which is how RewardThenAction knows that a further press
  // should cut the animation short.
  rewardAnimationPlayed = true;
  Show(rewardPopup, false);
  // The Marbles fly to the counter, which starts counting as they land.
  if (MoneyMoveAnimation* flight = MoneyMoveAnimation::instance.get()) flight->FinalMove();
}

void CompletedGame::GoToStageSelect() { StartRoutine(RewardThenAction(true)); }
void CompletedGame::GoToStageReplay() { StartRoutine(RewardThenAction(false)); }

// A first press before the reward has opened presents it and waits 9 seconds; if it has opened,
// the action follows at once. A further press while the animation is unfinished plays the counter
// with 0 instead of 7.5 and waits 3 seconds.
Routine CompletedGame::RewardThenAction(bool leave) {
  if (!actionTaken) {
    actionTaken = true;
    if (!rewardCollected) {
      ShowReward();
      OpenReward();
      co_await WaitSeconds{9};
    }
  } else if (!rewardAnimationPlayed) {
    rewardAnimationPlayed = true;
    if (RewardCount* c = RewardCount::instance.get()) c->PlayAnimation(0);
    co_await WaitSeconds{3};
  }
  AudioController::StopEFX();
  if (leave) Leave();
  else Replay();
}

void CompletedGame::Leave() {
  engine().usage().Send("stageComplete.next", Usage());
  if (showStoreNextStageSelect) {
    if (auto* o = Lumora::UI::OverlayScreen::instance.get()) o->ShowStore(true);
    // Cleared so that the next departure does not open the store again.
    showStoreNextStageSelect = false;
  }
  if (WorldBank::IsWorldMastered(world) && nextWorld) {
    if (GameUtils::isLastStage) return Route("GoTo_WorldSelect");
    if (!nextWorld->unlocked) {
      if (TopBar* bar = TopBar::instance.get()) bar->ShowAlert("World " + std::to_string(nextWorld->ID) + " Unlocked");
      return;
    }
  }
  Route("GoTo_StageSelect");
}

void CompletedGame::Replay() {
  engine().usage().Send("stageComplete.replay", Usage());
  Route("GoTo_Game");
}

void CompletedGame::Mastered() {
  watchForClick = true;
  Show(replay, false);
  Show(next, false);
  // The timer's handle is kept so Update can stop it when a press comes first; otherwise Leave
  // would run twice.
  leaveWait = StartRoutine(LeaveAfter(5));
}

Routine CompletedGame::LeaveAfter(float seconds) {
  co_await WaitSeconds{seconds};
  watchForClick = false;
  Leave();
}

void CompletedGame::Update() {
  if (!watchForClick) return;
  auto* ui = engine().GetSystem<UISystem>();
  // Presses in the first second after Start are ignored, so a tap left over from play does not
  // close the screen.
  if (ui && ui->pointerPressedThisFrame() && engine().time() - startTime > 1.0) {
    watchForClick = false;
    StopRoutine(leaveWait);
    Leave();
  }
}

}  // namespace Marblemoor
