// The stage rules: lives, the meter, accuracy, stars, the placement test,
// completion, the connection check.
#include <gtest/gtest.h>

#include "audio/audio_controller.h"
#include "game/meter_update.h"
#include "platform/audio.h"
#include "platform/usage.h"
#include "shell/ui_route_controller.h"
#include "shell/dialog_overlay.h"
#include "shell/event_manager.h"
#include "stage_fixture.h"

namespace {

using Marblemoor::GameUtils;
using Marblemoor::MeterUpdate;
using Marblemoor::Stage;

// The rules with a stage chosen and the in-stage meter on screen.
class GameUtilsTest : public stagetest::StageFixture {
 protected:
  // The stage's numbers return in the tests: levelID 40 is the key of the progress queue, worldID
  // 3 the world that receives stars, and starsEarned 1 the old result that a better one replaces.
  void SetUp() override {
    StageFixture::SetUp();
    Stage s;
    s.ID = "12";
    s.worldID = 3;
    s.levelID = 40;
    s.gameType = Marblemoor::GameType::TrueOrFalse;
    s.starsEarned = 1;
    GameUtils::stage = s;
    // Registering only stores the builder; it runs inside LoadSceneNow below. The meter can
    // therefore be fetched only after that call.
    engine().RegisterScene("Meter", [this](platform::Scene& scene) {
      platform::Object* canvas = engine().CreateObjectIn(scene, "canvas");
      canvas->AddComponent<platform::Canvas>();
      auto* m = canvas->AddComponent<MeterUpdate>();
      // One icon more than the five lives of a normal stage, so that the tests can see the surplus
      // one being hidden.
      for (int i = 0; i < 6; ++i) {
        platform::Object* h = platform::CreateUIObject(engine(), "heart" + std::to_string(i), canvas);
        m->lives.push_back(platform::MakeRef(h->AddComponent<platform::Image>()));
      }
      platform::Object* fill = platform::CreateUIObject(engine(), "fill", canvas);
      m->foreground = platform::MakeRef(fill->AddComponent<platform::Image>());
      m->heartFull = full;
      m->heartOutline = outline;
    });
    engine().LoadSceneNow("Meter");
    meter = MeterUpdate::instance();
  }
  // Compares sprite pointers. Both sprites are blank, and only their identity tells full from
  // outline.
  bool Filled(int i) const { return meter->lives[i]->sprite == full; }
  bool Shown(int i) const { return meter->lives[i]->object().activeSelf(); }
  // Goes before each Correct or Incorrect, because accuracy is measured against the number of
  // questions asked.
  void Ask() { GameUtils::NextQuestion(); }

  std::shared_ptr<platform::Sprite> full = std::make_shared<platform::Sprite>();
  std::shared_ptr<platform::Sprite> outline = std::make_shared<platform::Sprite>();
  MeterUpdate* meter = nullptr;
};

TEST_F(GameUtilsTest, StartGameResetsTheStageAndSendsItsStartEvent) {
  // Each field gets a value that differs from the one expected after StartGame, so a field left
  // untouched shows up.
  GameUtils::curLives = 1;
  GameUtils::bucketPosition = 7;
  GameUtils::bucketSize = 4;
  GameUtils::incorrect = 3;
  GameUtils::backedOut = true;
  GameUtils::stageAttemptID = "old";
  // A better result still waiting in the queue counts as the old progress.
  Lumora::API::Player::unsentProgress[40] = Lumora::API::StageProgress(40, true, 2, "p");
  GameUtils::StartGame();
  EXPECT_EQ(GameUtils::curLives, 5);
  EXPECT_EQ(GameUtils::bucketPosition, 0);
  EXPECT_EQ(GameUtils::bucketSize, 10);
  EXPECT_EQ(GameUtils::incorrect, 0);
  EXPECT_FALSE(GameUtils::backedOut);
  EXPECT_TRUE(GameUtils::stageAttemptID.empty());
  ASSERT_TRUE(GameUtils::oldStageProgress);
  EXPECT_EQ(GameUtils::oldStageProgress->starsEarned, 2);
  EXPECT_TRUE(GameUtils::oldStageProgress->isMastered);
  // The result is taken over from the queued entry, but not its player ID "p".
  EXPECT_EQ(GameUtils::oldStageProgress->playerID, "");
  EXPECT_EQ(GameUtils::oldStarsEarned, 2);
  EXPECT_TRUE(GameUtils::stageStartTime.has_value());
  // Hearts 0 to 4 stand for the five lives; the sixth icon is hidden.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Shown(i), i < 5) << i;
  const auto& events = engine().usage().Recorded();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().name, "gameTrueOrFalse.start");
  // std::get throws when the variant holds another type, so these lines also fix the types sent:
  // the world as a 32-bit number, the stage as text.
  EXPECT_EQ(std::get<int32_t>(events.back().data.at("world")), 3);
  EXPECT_EQ(std::get<std::string>(events.back().data.at("stage")), "12");
  // In a placement test the lives left in the whole test are the lives.
  GameUtils::isPlacementTest = true;
  GameUtils::placementLives = 1;
  GameUtils::StartGame();
  EXPECT_EQ(GameUtils::curLives, 1);
}

// The bucket holds 10. A right answer adds 2 and a wrong one takes 1, so five right answers in a
// row give 10/10.
TEST_F(GameUtilsTest, FiveRightAnswersFillTheMeterAndWrongOnesCostHalfARightOne) {
  GameUtils::StartGame();
  for (int i = 0; i < 5; ++i) {
    Ask();
    GameUtils::Correct(1);
  }
  EXPECT_FLOAT_EQ(GameUtils::bucketRatio, 1.0f);
  EXPECT_FLOAT_EQ(GameUtils::accuracy, 1.0f);
  EXPECT_EQ(GameUtils::GetStars(), 3);
  Run(1.5);  // the slow fill has landed
  EXPECT_FLOAT_EQ(meter->foreground->fillAmount, 1.0f);
  EXPECT_EQ(meter->foreground->color, meter->idleColor);

  GameUtils::StartGame();
  Ask();
  GameUtils::Incorrect();  // at 0 the bucket stays at 0
  EXPECT_EQ(GameUtils::bucketPosition, 0);
  Ask();
  GameUtils::Correct(1);
  Ask();
  GameUtils::Incorrect();
  // From 0 the right answer goes to 2 and the wrong one back to 1. The ratio checked next still
  // says 0.2, the value set by the last right answer.
  EXPECT_EQ(GameUtils::bucketPosition, 1);
  EXPECT_FLOAT_EQ(GameUtils::bucketRatio, 0.2f);  // a wrong answer leaves the ratio alone
  Ask();
  GameUtils::Correct(0.5f);  // part of a question
  EXPECT_FLOAT_EQ(GameUtils::bucketRatio, 0.3f);
  // The parts add up to 1 + 0.5 right out of four questions asked, which is 0.375. The two wrong
  // answers bring the lives from 5 to 3.
  EXPECT_FLOAT_EQ(GameUtils::accuracy, 1.5f / 4);
  EXPECT_EQ(GameUtils::curLives, 3);
  EXPECT_TRUE(engine().usage().Has("gameTrueOrFalse.wrongAnswer"));
  EXPECT_TRUE(engine().usage().Has("gameTrueOrFalse.rightAnswer"));
}

// The rows write the counters directly instead of playing a stage, so each one tests GetStars
// alone. 9 of 12 is 0.75, which a float holds exactly, so that row really sits on the goal and
// shows that reaching it is enough.
TEST_F(GameUtilsTest, StarTable) {
  struct Case {
    int correct, asked, wrong, lives;
    bool backedOut;
    int stars;
  } cases[] = {
      {5, 5, 0, 5, false, 3},   // perfect
      {4, 5, 1, 4, false, 2},   // accuracy 0.8, one wrong
      {9, 12, 2, 3, false, 2},  // exactly the mid goal with two wrong
      {9, 10, 3, 2, false, 1},  // accuracy 0.9 but three wrong
      {2, 5, 1, 4, false, 1},   // low accuracy, a life left
      {2, 7, 5, 0, false, 0},   // no life left
      {5, 5, 0, 5, true, 0},    // backed out
  };
  for (const auto& c : cases) {
    // Clears what the row before left behind, such as its lives or backedOut.
    GameUtils::StartGame();
    GameUtils::questionsAsked = c.asked;
    GameUtils::correct = static_cast<float>(c.correct);
    // Correct normally keeps accuracy up to date. It is bypassed here, so the value has to be
    // worked out by hand; correct is a float, which keeps the division from being cut to a whole
    // number.
    GameUtils::accuracy = GameUtils::correct / c.asked;
    GameUtils::incorrect = c.wrong;
    GameUtils::curLives = c.lives;
    GameUtils::backedOut = c.backedOut;
    EXPECT_EQ(GameUtils::GetStars(), c.stars) << c.correct << "/" << c.asked << " wrong " << c.wrong;
  }
}

TEST_F(GameUtilsTest, HeartsEmptyAsLivesGoAndRefill) {
  GameUtils::StartGame();
  meter->UpdateHearts(0, false);  // nothing changes at 0
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Filled(i));
  // The number is the index of one icon, not a count of hearts: only icon 2 changes and icon 1
  // stays full.
  meter->UpdateHearts(2, false);
  EXPECT_FALSE(Filled(2));
  EXPECT_TRUE(Filled(1));
  meter->UpdateHearts(2, true);
  EXPECT_TRUE(Filled(2));
  // Going from 5 lives to 4 empties icon 4, the fifth heart, and AddHeart fills the same one
  // again.
  GameUtils::Incorrect();
  EXPECT_FALSE(Filled(4));
  EXPECT_TRUE(GameUtils::CanAddHeart());
  GameUtils::AddHeart();
  EXPECT_TRUE(Filled(4));
  EXPECT_EQ(GameUtils::curLives, 5);
  EXPECT_FALSE(GameUtils::CanAddHeart());  // at 5 lives
  // Without an icon beyond the lives the stage started with, nothing empties.
  meter->lives.pop_back();
  meter->UpdateHearts(3, false);
  EXPECT_TRUE(Filled(3));
  // Turning the display off hides every heart.
  meter->object().SetActive(false);
  // Shown reads each heart's own active flag, so hiding the parent alone would not pass; every
  // heart must have been switched off itself.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Shown(i));
}

TEST_F(GameUtilsTest, ThePlacementTestEndsAtItsSecondWrongAnswerOrMovesOnAfterThreeAnswers) {
  bool disabled = false;
  // The hook refers to a local variable, so it must not be called after this test has ended.
  Marblemoor::GameHooks::disablePlacement = [&] { disabled = true; };
  Lumora::API::Player::_json = nlohmann::json::object();  // signed in
  // Set before StartGame, which takes the lives from placementLives only when this flag is already
  // on.
  GameUtils::isPlacementTest = true;
  GameUtils::StartGame();
  Ask();
  GameUtils::Incorrect();
  EXPECT_EQ(GameUtils::placementLives, 1);
  EXPECT_TRUE(GameUtils::isPlacementTest);
  Ask();
  GameUtils::Correct(1);
  // Right and wrong answers both count: one of each makes 2.
  EXPECT_EQ(GameUtils::placementQuestionsTotal, 2);
  Ask();
  GameUtils::Incorrect();  // the second wrong answer of the test
  EXPECT_TRUE(disabled);
  EXPECT_FALSE(GameUtils::isPlacementTest);
  // Ending the test restores its starting values, two lives and no questions, so the second half
  // below can begin a new one without setting them.
  EXPECT_EQ(GameUtils::placementLives, 2);
  EXPECT_EQ(GameUtils::placementQuestionsTotal, 0);
  EXPECT_TRUE(Lumora::API::Player::GetPlacementComplete());
  // The update goes out over the following frames, not within the call that ends the test.
  Run(0.2);
  EXPECT_EQ(host->RequestsFor("/user/update/self").size(), 1u);  // the service is told
  // Three answers in one placement stage without a second wrong one: the map.
  GameUtils::isPlacementTest = true;
  GameUtils::StartGame();
  auto* routes = Lumora::UI::UIRouteController::getInstance();
  ASSERT_NE(routes, nullptr);
  for (int i = 0; i < 2; ++i) {
    Ask();
    GameUtils::Correct(1);
  }
  // Two answers are not enough; the third one below requests the route.
  EXPECT_FALSE(routes->IsRoutePending("GoTo_StageSelect"));
  EXPECT_NEAR(GameUtils::placementQuestionsTotal / 12.f, 2 / 12.f, 1e-6);
  Ask();
  GameUtils::Correct(1);
  EXPECT_TRUE(routes->IsRoutePending("GoTo_StageSelect"));
}

TEST_F(GameUtilsTest, CompletionSendsTheEndEventAddsWorldStarsAndOpensTheCompletionScreen) {
  // -1 means the hook was not called. 0 would not do, as it is a possible star count.
  int shown = -1;
  Marblemoor::GameHooks::setCompletedStars = [&](int s) { shown = s; };
  int gameOvers = 0;
  Marblemoor::EventManager::StartListening("gameOver", {this, "count", [&] { ++gameOvers; }});
  Marblemoor::WorldBank::MakeWorlds(nlohmann::json::parse(R"([{"worldId": 3, "theme": "cave", "starsEarned": 4}])"));
  GameUtils::StartGame();
  for (int i = 0; i < 5; ++i) {
    Ask();
    GameUtils::Correct(1);
  }
  auto* host = meter;  // any live component can own the routine
  // The routine runs up to its first wait inside this call, so the stars, the event and the world
  // total can be checked without a frame. The route is requested only after the wait.
  host->StartRoutine(GameUtils::GameCompleteRoutine());
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(gameOvers, 1);
  auto* world = Marblemoor::WorldBank::GetWorld(3);
  ASSERT_NE(world, nullptr);
  // The world's total grows by the gain alone: it had 4, the stage now earns 3 and had already
  // counted 1, which makes 6.
  EXPECT_EQ(world->starsEarned, 4 + 3 - 1);
  const auto& end = engine().usage().Recorded().back();
  EXPECT_EQ(end.name, "gameTrueOrFalse.end");
  EXPECT_EQ(std::get<int64_t>(end.data.at("stars")), 3);
  auto* routes = Lumora::UI::UIRouteController::getInstance();
  EXPECT_FALSE(routes->IsRoutePending("GoTo_GameComplete"));
  Run(0.3);
  // Within 0.3 s the route may still be waiting, may have loaded its scene, or may have left its
  // name in the log. Each of these shows that it was requested.
  EXPECT_TRUE(routes->IsRoutePending("GoTo_GameComplete") || engine().sceneByName("GameComplete") ||
              platform::Log::Contains("GameComplete"));
  // Owner and name identify the listener, so no callback is needed. It refers to the local
  // gameOvers and has to go before the test ends.
  Marblemoor::EventManager::StopListening("gameOver", {this, "count", nullptr});
  // In a placement test completion does nothing.
  shown = -1;
  GameUtils::isPlacementTest = true;
  host->StartRoutine(GameUtils::GameCompleteRoutine());
  EXPECT_EQ(shown, -1);
}

TEST_F(GameUtilsTest, LeavingTheStageQueuesItsProgressAndClosesTheAttempt) {
  Lumora::API::Player::_json = nlohmann::json::object();  // signed in
  GameUtils::StartGame();
  // Set after StartGame, which empties the attempt ID. The ID becomes part of the address
  // requested on leaving.
  GameUtils::stageAttemptID = "att-9";
  Ask();
  GameUtils::Correct(1);
  GameUtils::UseItem("extra-heart");
  GameUtils::GameDestroy();
  EXPECT_TRUE(platform::Log::Contains("Destroying Game"));
  ASSERT_TRUE(Lumora::API::Player::unsentProgress.contains(40));
  // One question asked and answered correctly is an accuracy of 1 with nothing wrong, hence three
  // stars.
  EXPECT_EQ(Lumora::API::Player::unsentProgress[40].starsEarned, 3);
  EXPECT_TRUE(GameUtils::itemsUsed.empty());
  Run(0.2);
  EXPECT_EQ(host->RequestsFor("/stageAttempt/att-9").size(), 1u);
  // Backing out scores 0, and the queue keeps the better old result.
  GameUtils::StartGame();
  // The second attempt scores 0 for the same level 40. Overwriting the entry would lose the 3
  // stars not yet sent.
  GameUtils::BackOut();
  EXPECT_EQ(GameUtils::GetStars(), 0);
  GameUtils::GameDestroy();
  EXPECT_EQ(Lumora::API::Player::unsentProgress[40].starsEarned, 3);
}

// Counts of 1 to 3 give that many stars. 7 lies outside the range and gives 0, not the maximum.
TEST_F(GameUtilsTest, CheatWinSetsTheResultForAStarCount) {
  struct Case {
    int asked;
    int stars;
  } cases[] = {{3, 3}, {2, 2}, {1, 1}, {0, 0}, {7, 0}};
  for (auto c : cases) {
    GameUtils::StartGame();
    GameUtils::CheatWin(c.asked);
    EXPECT_EQ(GameUtils::GetStars(), c.stars) << c.asked;
  }
}

TEST_F(GameUtilsTest, GetCase) {
  using Marblemoor::ItemCase;
  EXPECT_EQ(GameUtils::GetCase("Cat sh", ItemCase::Upper), "CAT SH");
  EXPECT_EQ(GameUtils::GetCase("Cat SH", ItemCase::Lower), "cat sh");
  EXPECT_EQ(GameUtils::GetCase("Cat", ItemCase::AsIs), "Cat");
  bool sawUpper = false, sawLower = false;
  // With even odds, forty draws all give the same case about twice in 2^40 runs, so seeing both is
  // practically certain. The check inside the loop also shows that a word is changed as a whole,
  // never letter by letter.
  for (int i = 0; i < 40; ++i) {
    std::string r = GameUtils::GetCase("Cat", ItemCase::Random);
    ASSERT_TRUE(r == "CAT" || r == "cat") << r;
    (r == "CAT" ? sawUpper : sawLower) = true;
  }
  EXPECT_TRUE(sawUpper && sawLower);
}

TEST_F(GameUtilsTest, TheConnectionCheckShowsItsDialogOnceAndTakesItDownWhenTheNetworkIsBack) {
  ASSERT_TRUE(Verified());
  auto* dialog = Lumora::UI::DialogOverlay::getInstance();
  ASSERT_NE(dialog, nullptr);
  // Shown while the network is fine, under another title. The check tells its own dialog by the
  // title, as the end of this test shows with a different body text.
  dialog->ShowDialog("Other", "a dialog of another screen", true, "OK", false, "", "INFO");
  EXPECT_TRUE(GameUtils::TestConnection());
  EXPECT_TRUE(dialog->isShowing());  // not this check's dialog: it stays
  dialog->HideDialog();
  // Status 0 stands for no HTTP answer at all, unlike an error sent by a server.
  host->On("/health", [](const contenttest::FakeContentHost::Request&, int) {
    return contenttest::FakeContentHost::Answer(0, "", "connection refused");
  });
  // This only asks for a new check; the frames run next let it finish and change the verdict.
  platform::Reachability::Current()->forceReverification();
  Run(0.2);
  ASSERT_FALSE(Verified());
  platform::Log::ClearRecent();
  EXPECT_FALSE(GameUtils::TestConnection());
  EXPECT_TRUE(GameUtils::retryInternet);
  EXPECT_TRUE(dialog->isShowing());
  EXPECT_EQ(dialog->titleText->text, "Unable to connect");
  EXPECT_EQ(dialog->bodyText->text,
            "An internet connection is required to play Marblemoor. We're trying to reconnect.");
  // There is nothing to confirm: the dialog goes away when the connection returns.
  EXPECT_FALSE(dialog->affirmButton->object().activeSelf());
  dialog->HideDialog();
  // retryInternet is still set from the first failure, so a dialog that was closed does not come
  // back on each call.
  EXPECT_FALSE(GameUtils::TestConnection());  // shown once, not again
  EXPECT_FALSE(dialog->isShowing());
  host->Serve("/health", R"({"version": "3.0.0"})");
  platform::Reachability::Current()->forceReverification();
  Run(0.2);
  // Puts up a dialog with this check's title so that there is one to take down. Success also
  // clears retryInternet, which lets the next failure show the dialog again.
  dialog->ShowDialog("Unable to connect", "again", false, "", false, "", "INFO");
  EXPECT_TRUE(GameUtils::TestConnection());
  EXPECT_FALSE(GameUtils::retryInternet);
  EXPECT_FALSE(dialog->isShowing());
}

}  // namespace
