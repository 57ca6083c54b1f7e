// The placement test played end to end against the real reference service:
// a new demo child taps the glowing padlock of world 2 on world select, and
// the stage map starts the world's four placement stages (Matching,
// Building, True or false, Sorting) one after another; the child plays
// them with their real games, once rightly throughout and once with two
// wrong answers. What the child then sees and what reached the service's
// store are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/drag_functionality.h"
#include "platform/usage.h"
#include "game/stage_game.h"
#include "games/building/game_building.h"
#include "games/matching/game_matching.h"
#include "games/sorting/game_sorting.h"
#include "games/true_or_false/game_true_or_false.h"
#include "rewards/top_bar.h"
#include "service/player.h"
#include "shell/ui_controller.h"
#include "stage_e2e_fixture.h"
#include "world/stage_select/map_props.h"
#include "world/stage_select/world_map.h"
#include "world/world_builder.h"
#include "world/world_select/world_select.h"
#include "world/world_select_state.h"

namespace {

using Marblemoor::GameBuilding;
using Marblemoor::GameMatching;
using Marblemoor::GameSorting;
using Marblemoor::GameTrueOrFalse;
using Marblemoor::GameUtils;
using Marblemoor::Option;
using Marblemoor::StageGame;
using Marblemoor::WorldButton;
using Marblemoor::WorldSelect;
using testsupport::QueryStore;

// World 2's placement stages in order, with the game each is played with.
struct PlacementStage {
  const char* id;
  const char* gameType;
};
constexpr PlacementStage kWorldTwo[] = {{"101", "Match"}, {"102", "Build"}, {"103", "TrueOrFalse"}, {"104", "Sorting"}};

class PlacementEndToEnd : public e2etest::StageEndToEnd {
 protected:
  bool Loaded(const std::string& scene) {
    platform::Scene* s = engine().sceneByName(scene);
    return s && !s->isUnloading();
  }
  std::vector<std::vector<std::string>> Query(const std::string& sql) { return QueryStore(Store(), sql); }
  std::string Me() const { return Lumora::API::Player::playerID; }

  // --player: the first demo child (placement not yet taken), on world select.
  void OpenWorldSelect() {
    Marblemoor::StageLaunch launch;
    launch.sheet = *data / "service" / "demo-accounts.txt";
    Marblemoor::LaunchStage(engine(), launch);
    ASSERT_TRUE(RunUntil([&] {
      auto* s = WorldSelect::getInstance();
      return s && s->worldsAreParsed && Loaded("WorldSelect") && !Loaded("Landing");
    })) << "world select did not show its worlds";
  }
  WorldButton* World(int id) {
    auto* s = WorldSelect::getInstance();
    return s ? s->ButtonOf(id) : nullptr;
  }
  bool LoadingHidden() {
    auto* ui = Lumora::UI::UIController::getInstance();
    return ui && ui->loadingScreen && !ui->loadingScreen->activeSelf();
  }
  void PressAt(platform::Object& o) {
    const platform::Vec2 p = platform::RectTransform::Of(o)->CanvasRect().Center();
    Push(platform::InputEvent::Kind::PointerDown, p);
    Push(platform::InputEvent::Kind::PointerUp, p);
    Frame();
  }
  // Judged answers so far (the rules send one usage event per answer).
  int Answers() {
    int n = 0;
    for (const auto& e : engine().usage().Recorded())
      if (e.name.ends_with(".rightAnswer") || e.name.ends_with(".wrongAnswer")) ++n;
    return n;
  }
  std::string StageText() {
    auto* bar = Marblemoor::TopBar::instance.get();
    return bar && bar->stageText ? bar->stageText->text : std::string();
  }

  // The placement stage the map has just opened: started, its
  // demonstration closed by the child.
  StageGame* AwaitStage(const PlacementStage& expected) {
    StageGame* g = nullptr;
    const bool started = RunUntil([&] {
      for (StageGame* s : engine().FindAllOfType<StageGame>())
        if (s->stage.ID == expected.id && s->gameStarted) g = s;
      return g && DemoShown() && !GameUtils::stageAttemptID.empty();
    });
    EXPECT_TRUE(started) << "placement stage " << expected.id << " did not start";
    if (!started) return nullptr;
    EXPECT_EQ(Marblemoor::GameTypeName(g->stage.gameType), std::string(expected.gameType));
    levels.push_back(g->stage.levelID);
    Press("demoClose");
    lastRight = -1;
    return g;
  }

  // One judged answer, given as a child would give it with the game on
  // screen: a drag, a built word or a press.
  void Answer(StageGame* g, bool right) {
    ASSERT_NE(g, nullptr);
    const platform::Ref<StageGame> live = platform::MakeRef(g);
    const int before = Answers();
    int question = -1;  // the one answered (the game moves on as it judges)
    auto drag = [&](Option* o, platform::Vec3 to) {
      ASSERT_NE(o, nullptr);
      DragWorld(o->object().position(), to);
    };
    if (auto* tf = dynamic_cast<GameTrueOrFalse*>(g)) {
      ASSERT_TRUE(RunUntil([&] { return live && tf->awaitingAnswer(); }));
      question = tf->questionNumber;
      const bool truth = tf->stageQuestions[static_cast<size_t>(tf->questionNumber)].isRight;
      Press(truth == right ? "trueButton" : "falseButton");
    } else if (auto* m = dynamic_cast<GameMatching*>(g)) {
      ASSERT_TRUE(RunUntil([&] { return live && m->questionNumber > lastRight && !m->activeOptions.empty(); }));
      question = m->questionNumber;
      Option* pick = nullptr;
      for (auto& ref : m->activeOptions)
        if (ref && !ref->locked && ref->item->isAnswer == right) pick = ref.get();
      drag(pick, m->target->position());
    } else if (auto* b = dynamic_cast<GameBuilding*>(g)) {
      ASSERT_TRUE(RunUntil([&] {
        return live && b->questionNumber > lastRight && !b->busy() && !b->targetGOs.empty() && !b->activeOptions.empty();
      }));
      question = b->questionNumber;
      // Each piece into its slot; for a wrong word a tile that is not in
      // the word goes into the first.
      const std::vector<std::string> pieces = b->rightOrder;
      for (size_t i = 0; i < pieces.size(); ++i) {
        Option* tile = nullptr;
        for (auto& ref : b->activeOptions) {
          Option* o = ref.get();
          if (!o || o->locked || o->dragFunc->placement >= 0) continue;
          const bool inWord = std::find(pieces.begin(), pieces.end(), o->item->ID) != pieces.end();
          if (!right && i == 0 ? !inWord : o->item->ID == pieces[i]) tile = o;
        }
        drag(tile, b->targetGOs[i]->position());
      }
    } else if (auto* s = dynamic_cast<GameSorting*>(g)) {
      ASSERT_TRUE(RunUntil([&] { return live && s->awaitingDrop(); }));
      question = s->questionNumber;
      const auto& q = s->stageQuestions[static_cast<size_t>(s->questionNumber)];
      size_t bin = 0;
      while (bin + 1 < q.options.size() && q.options[bin]->isAnswer != right) ++bin;
      ASSERT_LT(bin, s->targets.size());
      drag(s->activeOptions.front().get(), s->targets[bin]->object().position());
    } else {
      FAIL() << "no game this scenario can play";
    }
    ASSERT_TRUE(RunUntil([&] { return Answers() > before; })) << "the answer was not judged";
    if (right) lastRight = question;
    if (!right) RunFor(0.8);  // a wrong option goes back home
  }

  // Every placement attempt on the service: level, placement flag, closed.
  std::vector<std::vector<std::string>> PlacementAttempts() {
    return Query("SELECT level, is_placement_test, closed_at IS NOT NULL, count_of_questions FROM stage_attempts "
                 "WHERE user_id = '" + Me() + "' ORDER BY created_at, rowid");
  }

  std::vector<int64_t> levels;  // the levels of the placement stages played, in order
  int lastRight = -1;           // the question last answered rightly in this stage
};

TEST_F(PlacementEndToEnd, AChildPassesEveryPlacementStageAndStartsInWorldTwo) {
  OpenWorldSelect();
  // A new child: world 1 open, world 2 locked with its padlock inviting a tap.
  ASSERT_NE(World(2), nullptr);
  ASSERT_TRUE(RunUntil([&] { return World(2)->placementTestEnabled && LoadingHidden(); }));
  EXPECT_FALSE(World(2)->button->interactable);
  EXPECT_FALSE(World(3)->placementTestEnabled);
  PressAt(*World(2)->lockIcon);
  EXPECT_TRUE(GameUtils::isPlacementTest);

  int answered = 0;
  for (const PlacementStage& stage : kWorldTwo) {
    SCOPED_TRACE(stage.id);
    StageGame* g = AwaitStage(stage);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(GameUtils::isPlacementTest);
    EXPECT_EQ(StageText(), "World 2 - Placement Test");
    EXPECT_EQ(GameUtils::curLives, 2) << "two lives for the whole test";
    EXPECT_EQ(Marblemoor::WorldBuilder::mostRecentStage, stage.id);
    if (auto* tf = dynamic_cast<GameTrueOrFalse*>(g)) {
      ASSERT_TRUE(RunUntil([&] { return tf->awaitingAnswer(); }));
      RunFor(0.5);
      Shots("placement-true-or-false");  // half-way: two hearts for the whole test
    }
    for (int i = 0; i < 3; ++i) Answer(g, true);
    answered += 3;
    EXPECT_EQ(GameUtils::placementQuestionsTotal, answered) << "answers count over the whole test";
  }
  EXPECT_EQ(levels.size(), 4u);

  // After the last stage the map ends the test: world 2 becomes the
  // starting world, and the alert takes the child to world select ...
  ASSERT_TRUE(RunUntil([&] { return !GameUtils::isPlacementTest && Marblemoor::WorldSelectState::placementUnlocked; }))
      << "the map did not end the test";
  EXPECT_EQ(GameUtils::placementQuestionsTotal, 0);
  ASSERT_TRUE(RunUntil([&] {
    auto* s = WorldSelect::getInstance();
    return Loaded("WorldSelect") && s && s->worldsAreParsed;
  })) << "the alert did not go to world select";
  auto* bar = Marblemoor::TopBar::instance.get();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->showAlert);
  // ... where world 2 is open (it opens with its animation) and world 3's
  // padlock offers the next test.
  ASSERT_TRUE(RunUntil([&] { return World(2) && World(2)->button->interactable && World(3)->placementTestEnabled; }))
      << "world 2 did not open, or world 3 offers no test";
  EXPECT_EQ(World(3)->lockAnimator->lastTrigger, "hide");
  EXPECT_FALSE(Marblemoor::WorldSelectState::placementUnlocked) << "the offer used the flag";
  EXPECT_FALSE(World(4)->placementTestEnabled);
  Shots("placement-passed-world-select");

  // ... and six seconds later to world 2's map: stage 1 open and cued,
  // the rest locked, the alert typing "World 2 Unlocked" on the bar.
  auto map = [] { return Marblemoor::StageMap::WorldBuilder::instance.get(); };
  ASSERT_TRUE(RunUntil([&] { return map() && map()->worldIsParsed && Loaded("StageSelect") && !Loaded("WorldSelect"); }))
      << "the alert did not go on to the map";
  EXPECT_EQ(Marblemoor::WorldBuilder::curWorld, 2);
  ASSERT_FALSE(map()->dictionaryStageButtons.empty()) << "the map was built this time";
  EXPECT_EQ(map()->dictionaryStageButtons.count("101"), 0u) << "placement stages are not on the map";
  auto* first = map()->dictionaryStageButtons.at("1").get();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->button->interactable);
  EXPECT_TRUE(first->goHighlight->activeSelf());
  EXPECT_FALSE(map()->dictionaryStageButtons.at("2")->button->interactable);
  RunFor(2);
  ASSERT_NE(bar->alertText, nullptr);
  EXPECT_EQ(bar->alertText->text, "World 2 Unlocked");
  EXPECT_TRUE(bar->alertText->object().activeSelf());
  EXPECT_FALSE(bar->worldText->object().activeSelf()) << "the alert is written in the title's place";
  EXPECT_FALSE(bar->alertText->color == bar->barBackground->color) << "the alert must stand out from the bar";
  // World 2 is a cave world: its jar stands beside the title, but not over
  // the longer alert.
  EXPECT_EQ(Marblemoor::WorldBuilder::theme, "cave");
  auto* props = engine().FindFirstOfType<Marblemoor::MapProps>();
  ASSERT_TRUE(props && props->jarView) << "the map has no jar";
  EXPECT_FALSE(props->jarView->activeSelf()) << "the jar stood over the alert";
  // The book of the skipped world is shown in the backpack, opened over the
  // map; the child closes it and sees the map.
  Shots("placement-passed-backpack");
  Press("closeBag");
  RunFor(1);
  Shots("placement-passed-map");

  // The service: world 2 is the starting world, the test may be offered
  // again (for world 3), the book of the skipped world 1 is owned, the
  // four placement attempts are closed, and no stage progress was saved.
  ASSERT_TRUE(RunUntil([&] {
    const auto attempts = PlacementAttempts();
    return !Query("SELECT 1 FROM player_items WHERE user_id = '" + Me() + "'").empty() && attempts.size() == 4 &&
           std::all_of(attempts.begin(), attempts.end(), [](auto& r) { return r[2] == "1"; });
  })) << "the book or the closed attempts did not reach the service";
  auto user = Query("SELECT starting_world, placement_complete FROM users WHERE id = '" + Me() + "'");
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0][0], "2");
  EXPECT_EQ(user[0][1], "0");
  auto books = Query("SELECT item_id, quantity FROM player_items WHERE user_id = '" + Me() + "'");
  ASSERT_EQ(books.size(), 1u) << "the book of world 1, once";
  EXPECT_EQ(books[0][1], "1");
  const auto attempts = PlacementAttempts();
  ASSERT_EQ(attempts.size(), 4u);
  for (size_t i = 0; i < attempts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(attempts[i][0], std::to_string(levels[i]));
    EXPECT_EQ(attempts[i][1], "1");
    EXPECT_EQ(attempts[i][3], "3");
  }
  EXPECT_TRUE(Query("SELECT level_id FROM level_progress WHERE user_id = '" + Me() + "'").empty());
}

TEST_F(PlacementEndToEnd, ASecondWrongAnswerEndsTheTestAndTheNextPadlockShines) {
  OpenWorldSelect();
  ASSERT_TRUE(RunUntil([&] { return World(2) && World(2)->placementTestEnabled && LoadingHidden(); }));
  PressAt(*World(2)->lockIcon);

  // Matching: right, wrong, right. One of the two lives is gone for the
  // rest of the test.
  StageGame* match = AwaitStage(kWorldTwo[0]);
  ASSERT_NE(match, nullptr);
  Answer(match, true);
  Answer(match, false);
  EXPECT_EQ(GameUtils::placementLives, 1);
  EXPECT_TRUE(GameUtils::isPlacementTest) << "one wrong answer does not end the test";
  Answer(match, true);

  // Building starts with the one life left; the first word built wrong
  // is the second wrong answer of the test.
  StageGame* build = AwaitStage(kWorldTwo[1]);
  ASSERT_NE(build, nullptr);
  EXPECT_EQ(GameUtils::curLives, 1);
  Answer(build, false);
  EXPECT_FALSE(GameUtils::isPlacementTest) << "the second wrong answer ends the test";
  EXPECT_EQ(GameUtils::placementQuestionsWrong, 0);

  // The child lands on world select: world 2 stays locked, its padlock
  // shines and starts nothing, and no other world offers a test.
  ASSERT_TRUE(RunUntil([&] {
    auto* s = WorldSelect::getInstance();
    return Loaded("WorldSelect") && !Loaded("GameComplete") && s && s->worldsAreParsed && World(2) &&
           World(2)->lockAnimator->lastTrigger == "shine";
  })) << "the child did not land on world select with a shining padlock";
  EXPECT_FALSE(World(2)->button->interactable);
  EXPECT_FALSE(World(2)->placementTestEnabled);
  EXPECT_TRUE(World(2)->lockAnimator->glow->activeSelf());
  EXPECT_FALSE(World(3)->placementTestEnabled);
  EXPECT_FALSE(Marblemoor::WorldSelectState::placementDisabled) << "the shine used the flag";
  ASSERT_TRUE(RunUntil([&] { return LoadingHidden() && World(1)->button->interactable; }))
      << "world 1 did not open";
  Shots("placement-failed-world-select");
  PressAt(*World(2)->lockIcon);
  RunFor(1);
  EXPECT_TRUE(Loaded("WorldSelect"));
  EXPECT_FALSE(GameUtils::isPlacementTest);

  // The service: the placement is complete, the child still starts in
  // world 1, and both attempts are closed as placement attempts.
  ASSERT_TRUE(RunUntil([&] {
    auto rows = PlacementAttempts();
    return rows.size() == 2 && rows[0][2] == "1" && rows[1][2] == "1";
  })) << "the attempts were not closed";
  auto user = Query("SELECT starting_world, placement_complete FROM users WHERE id = '" + Me() + "'");
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0][0], "1");
  EXPECT_EQ(user[0][1], "1");
  const auto attempts = PlacementAttempts();
  EXPECT_EQ(attempts[0][0], std::to_string(levels[0]));
  EXPECT_EQ(attempts[1][0], std::to_string(levels[1]));
  EXPECT_EQ(attempts[0][1], "1");
  EXPECT_EQ(attempts[1][1], "1");
  EXPECT_TRUE(Query("SELECT 1 FROM player_items WHERE user_id = '" + Me() + "'").empty()) << "no book";
  // The stage the test ended in went on as an ordinary play, so leaving it
  // saved its progress: no stars, not mastered. Matching saved nothing.
  ASSERT_TRUE(RunUntil([&] { return !Query("SELECT 1 FROM level_progress WHERE user_id = '" + Me() + "'").empty(); }));
  auto progress = Query("SELECT level_id, stars, mastered FROM level_progress WHERE user_id = '" + Me() + "'");
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0], (std::vector<std::string>{std::to_string(levels[1]), "0", "0"}));
}

}  // namespace
