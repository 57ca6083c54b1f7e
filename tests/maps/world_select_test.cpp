// World select in the booted game against a staged service: the order of
// its requests, the buttons it builds, the opening animation and the
// placement offer.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/prefs.h"
#include "platform/usage.h"
#include "service/stage_progress.h"
#include "shell/ui_route_controller.h"
#include "tests/maps/booted_game.h"
#include "tests/support/staged_server.h"
#include "world/world_select/world_select.h"

namespace {

using Marblemoor::WorldButton;
using Marblemoor::WorldSelect;
using nlohmann::json;

// Builds one entry of the GET /world answer. Only the monster has a default; theme, grade and
// placement stages are the same for each world, so tests differ in the locks and stars that the
// screen reacts to.
json World(int id, bool locked, int earned, int total, const char* monster = "ack") {
  return {{"worldId", id}, {"isLocked", locked}, {"starsEarned", earned}, {"totalStars", total},
          {"theme", "moor"}, {"monster", monster}, {"grade", "K/SK"}, {"placementStages", json::array({1, 2})}};
}

// A test fills `worlds`, calls Boot and then Open, in that order: Boot creates the engine and the
// player, and Open is what brings up the screen. Static game state is reset before and after each
// test, because it outlives the BootedGame object.
class WorldSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    maptest::ResetRunState();
    server.On("/health", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
      c.Answer(200, "OK", "application/json", R"({"version":"3.0.0"})");
    });
    // The list is dumped when the request comes in, not when the handler is registered, so a test
    // can still assign `worlds` after SetUp has run.
    server.On("/world", [this](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
      c.Answer(200, "OK", "application/json", worlds.dump());
    });
    server.On("/user/progressNoResponse", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
      c.Answer(200, "OK", "application/json", "{}");
    });
  }
  // Starts the game on the staged server and then puts in the player's record by hand, so no login
  // is needed. Prefs can be written only after this call, since the engine belongs to the game.
  void Boot(const json& player) {
    game = std::make_unique<maptest::BootedGame>(server.Root(), (dir / "client").string(),
                                                 maptest::BootedGame::Config(dir, server.Root()), true);
    ASSERT_TRUE(game->ok);
    Lumora::API::Player::_json = player;
  }
  void TearDown() override {
    // The game goes first, while the server and the directory it was given still exist; the static
    // state is cleared once nothing is running on it.
    game.reset();
    maptest::ResetRunState();
    platform::Log::SetEcho(true);
  }
  // Goes to the screen by its route and runs frames until there is one button per staged world.
  // Only the number of buttons is awaited, so animations may still be under way on return.
  void Open() {
    auto* routes = Lumora::UI::UIRouteController::getInstance();
    ASSERT_NE(routes, nullptr);
    routes->InvokeRoute("GoTo_WorldSelect");
    ASSERT_TRUE(game->RunUntil([&] {
      WorldSelect* s = WorldSelect::getInstance();
      return s && s->worldButtons.size() == worlds.size();
    })) << "the world buttons were not built";
  }
  // Call it after Open and with an id that is in `worlds`. It uses EXPECT because gtest's ASSERT
  // macros need a function that returns void.
  WorldButton& Button(int world) {
    WorldButton* b = WorldSelect::getInstance()->ButtonOf(world);
    EXPECT_NE(b, nullptr) << world;
    return *b;
  }
  // Lists the requests in the order received, as "GET /world". Health checks are left out because
  // they say nothing about the order under test.
  std::vector<std::string> Targets() const {
    std::vector<std::string> t;
    for (auto& r : server.Received())
      if (r.target != "/health") t.push_back(r.method + " " + r.target);
    return t;
  }

  testsupport::TempDir dir;
  testsupport::StagedServer server;
  json worlds = json::array();
  // Declared last and so destroyed first, ahead of the server and the directory.
  std::unique_ptr<maptest::BootedGame> game;
};

// Covers the three looks of a button: world 1 has all its stars, worlds 2 and 3 have some, and
// worlds 4 and 5 are locked. World 1 shows "ABC" in place of its number.
TEST_F(WorldSelectTest, ButtonsShowNumbersStarsIconsAndLocks) {
  worlds = json::array({World(1, false, 30, 30), World(2, false, 12, 30, "bood"), World(3, false, 4, 27, "caga"),
                        World(4, true, 0, 30), World(5, true, 0, 30)});
  Boot({{"userType", "Player"}, {"placementComplete", true}});
  Open();
  struct Case {
    int world;
    const char* number;
    const char* total;
    bool open;
  };
  for (const Case& c : {Case{1, "ABC", "30 / 30", true}, Case{2, "2", "12 / 30", true}, Case{3, "3", "4 / 27", true},
                        Case{4, "4", "0 / 30", false}, Case{5, "5", "0 / 30", false}}) {
    SCOPED_TRACE(c.world);
    WorldButton& b = Button(c.world);
    EXPECT_EQ(b.worldText->text, c.number);
    EXPECT_EQ(b.total->text, c.total);
    EXPECT_EQ(b.button->interactable, c.open);
    EXPECT_EQ(b.lockIcon->activeSelf(), !c.open);
    EXPECT_EQ(b.worldText->object().activeSelf(), c.open);
    EXPECT_EQ(b.object().name(), std::to_string(c.world));
  }
  // All stars: the happy face; some stars: the neutral one; locked: sad.
  const auto& icons = Marblemoor::WorldSelectState::worldIcons;
  // Must be an ASSERT, as the lines below index the list. The index is the world id less one, not
  // the monster: worlds 1 and 4 are both "ack" but use entries 0 and 3.
  ASSERT_TRUE(icons && icons->monsterIcons.size() >= 5u) << "the list waits for the monster icons";
  EXPECT_EQ(Button(1).image->sprite, icons->monsterIcons[0].Happy);
  EXPECT_EQ(Button(2).image->sprite, icons->monsterIcons[1].Neutral);
  EXPECT_EQ(Button(4).image->sprite, icons->monsterIcons[3].Sad);
  // Without this, two null sprites would compare equal and the icon checks would pass with nothing
  // loaded.
  EXPECT_NE(Button(1).image->sprite, nullptr);
  // Hidden worlds are black, the first locked one grey; open ones white.
  WorldSelect* s = WorldSelect::getInstance();
  EXPECT_EQ(Button(4).image->color, s->lockedColor);
  EXPECT_EQ(Button(5).image->color, s->hiddenColor);
  EXPECT_EQ(Button(2).image->color, (platform::Color{1, 1, 1, 1}));
  // Worlds 1 to 3 are open and 4 is locked, so the latest unlocked one is 3.
  EXPECT_EQ(Lumora::API::Player::latestWorldUnlocked, 3);
}

TEST_F(WorldSelectTest, UnsentProgressIsSentBeforeTheWorldsAreAskedFor) {
  worlds = json::array({World(1, false, 3, 27), World(2, true, 0, 30)});
  Boot({{"userType", "Player"}, {"placementComplete", true}});
  std::map<int64_t, Lumora::API::StageProgress> queue;
  queue[1003] = Lumora::API::StageProgress(1003, true, 3, "p1");
  // Written between Boot and Open: the prefs need the engine, and the queue has to be there before
  // the screen asks for its worlds.
  game->engine().prefs().SetString(Lumora::API::Player::kUnsentProgressKey, Lumora::API::Player::SerializeProgress(queue));
  Open();
  const auto t = Targets();
  auto put = std::find(t.begin(), t.end(), "PUT /user/progressNoResponse");
  auto get = std::find(t.begin(), t.end(), "GET /world");
  ASSERT_NE(put, t.end());
  ASSERT_NE(get, t.end());
  EXPECT_LT(put - t.begin(), get - t.begin());
  // Once sent, the queue is removed from the prefs, so the same progress does not wait there for
  // another sending.
  EXPECT_FALSE(game->engine().prefs().HasKey(Lumora::API::Player::kUnsentProgressKey));
  EXPECT_EQ(std::count(t.begin(), t.end(), "GET /world"), 1);
}

// World 4 is unlocked but has no stars, which marks it as newly opened. World 5 is the first
// locked one and gets the offer; world 6 behind it does not.
TEST_F(WorldSelectTest, ANewlyOpenedWorldOpensAfterTheScrollAndTheNextOneOffersAPlacementTest) {
  worlds = json::array({World(1, false, 20, 27), World(2, false, 10, 30), World(3, false, 5, 30),
                        World(4, false, 0, 30), World(5, true, 0, 30), World(6, true, 0, 30)});
  Boot({{"userType", "Player"}, {"placementComplete", false}});
  Open();
  WorldButton& four = Button(4);
  EXPECT_FALSE(four.button->interactable) << "shown locked until its opening";
  // 0.5 s before the scroll, 0.5 s more, the glide (30 steps of at least a
  // frame), then 0.75 s and the effect, and 1 s later the world is open.
  game->Run(2.0);
  // If a step takes 1/60 s, the glide lasts 0.5 s and the effect starts at about 0.5 + 0.5 + 0.5 +
  // 0.75 = 2.25 s. The checks at 2.0 and 2.5 s lie on either side of that, and the one at 3.5 s
  // lies after the opening at 3.25 s.
  EXPECT_FALSE(four.button->interactable);
  EXPECT_FALSE(four.unlockEffect->activeSelf());
  game->Run(0.5);
  EXPECT_TRUE(four.unlockEffect->activeSelf());
  EXPECT_FALSE(four.button->interactable);
  game->Run(1.0);
  EXPECT_TRUE(four.button->interactable);
  EXPECT_FALSE(four.lockIcon->activeSelf());
  EXPECT_TRUE(Button(5).placementTestEnabled);
  EXPECT_EQ(Button(5).lockAnimator->lastTrigger, "hidden");
  EXPECT_FALSE(Button(6).placementTestEnabled);
  EXPECT_GT(WorldSelect::getInstance()->horizontalNormalizedPosition, 0.f);
}

// World 2 is unlocked without stars and placement is not complete, the same state that gives a
// player the animation and the offer. The stored PlayerType is what differs here.
TEST_F(WorldSelectTest, ATeacherSeesNoOpeningAnimationAndNoOffer) {
  worlds = json::array({World(1, false, 20, 27), World(2, false, 0, 30), World(3, true, 0, 30)});
  Boot({{"userType", "Player"}, {"placementComplete", false}});
  game->engine().prefs().SetString("PlayerType", "Student");
  Open();
  EXPECT_TRUE(Button(2).button->interactable) << "open at once";
  // Longer than the 2.5 s after which the effect shows in the player's test, so an animation
  // started by mistake would be seen.
  game->Run(3);
  EXPECT_FALSE(Button(2).unlockEffect->activeSelf());
  EXPECT_FALSE(Button(3).placementTestEnabled);
  EXPECT_TRUE(Button(3).lockAnimator->lastTrigger.empty());
}

// Both flags are set before Open, as if the player had just come back from the test. The screen
// answers with the "shine" trigger, makes no new offer and puts both flags back to false, so they
// do not carry over to another visit.
TEST_F(WorldSelectTest, AFailedPlacementTestMakesTheNextPadlockShine) {
  worlds = json::array({World(1, false, 20, 27), World(2, true, 0, 30)});
  Boot({{"userType", "Player"}, {"placementComplete", true}});
  Marblemoor::WorldSelectState::placementDisabled = true;
  Marblemoor::GameUtils::isPlacementTest = true;
  Open();
  game->Run(1);
  EXPECT_EQ(Button(2).lockAnimator->lastTrigger, "shine");
  EXPECT_FALSE(Button(2).placementTestEnabled);
  EXPECT_FALSE(Marblemoor::WorldSelectState::placementDisabled);
  EXPECT_FALSE(Marblemoor::GameUtils::isPlacementTest);
}

TEST_F(WorldSelectTest, EnteringAWorldForgetsTheStagesOfTheLastOne) {
  worlds = json::array({World(1, false, 20, 27), World(2, false, 3, 30, "bood")});
  Boot({{"userType", "Player"}, {"placementComplete", true}});
  // Stands for the stages left over from the world played before; entering world 2 has to clear
  // them.
  Marblemoor::WorldBuilder::stagesJSON = json::array({{{"stageId", 1}}});
  Open();
  game->Run(1);
  Button(2).MoveToStageSelect();
  EXPECT_EQ(Marblemoor::WorldBuilder::curWorld, 2);
  EXPECT_EQ(Marblemoor::WorldBuilder::monster, "bood");
  EXPECT_EQ(Marblemoor::WorldBuilder::theme, "moor");
  EXPECT_TRUE(Marblemoor::WorldBuilder::stagesJSON.is_null());
  EXPECT_EQ(Marblemoor::WorldSelectState::mostRecentlyPlayedWorld, 2);
  const auto& sent = game->engine().usage().Recorded();
  ASSERT_FALSE(sent.empty());
  // Looked up by name, since other usage events may have been recorded before this one.
  auto select = std::find_if(sent.begin(), sent.end(), [](const auto& e) { return e.name == "worldSelect.select"; });
  ASSERT_NE(select, sent.end());
  EXPECT_EQ(select->data.at("world"), platform::UsageValue(int64_t{2}));
}

}  // namespace
