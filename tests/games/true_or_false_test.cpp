// True or false on the shared stage lifecycle, played headless over the
// in-process backend.
#include <gtest/gtest.h>

#include <set>

#include "audio/characters/actor_reference.h"
#include "audio/characters/actor_parts.h"
#include "platform/usage.h"
#include "service/stage_attempt_api.h"
#include "shell/ui_controller.h"
#include "true_or_false_fixture.h"

namespace {

using Lumora::API::StageAttemptAPI;
using Marblemoor::GameTrueOrFalse;
using Marblemoor::GameUtils;
using tftest::Statement;
using tftest::TrueOrFalseFixture;

// Plays true-or-false stages headless, from the served items to the completion screen, and checks
// timing, lives, stars and what was recorded. The usual order is to serve the level, open the
// stage, wait for the demonstration, close it, and wait for Awaiting() before a press. Results are
// read mostly from GameUtils and StageAttemptAPI, shared state that can still be read once
// completion has taken the stage's scene away. Level(n) pairs "w0" with "p0" and so on, and
// alternates the truth: Level(3) is true, false, true.
nlohmann::json Level(int n) {
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < n; ++i) items.push_back(Statement("w" + std::to_string(i), "p" + std::to_string(i), i % 2 == 0));
  return items;
}

TEST_F(TrueOrFalseFixture, AStagePlaysFromItemsToCompletionAndRecordsEachAnswer) {
  ServeLevel(Level(3));
  GameTrueOrFalse* game = Open(MakeStage(3));
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(DemoShown());
  ASSERT_TRUE(RunUntil([&] { return DemoShown(); }));
  // Every file was fetched before play began, and the attempt was opened.
  for (int i = 0; i < 3; ++i) {
    // A count of exactly one also fails when a file is fetched twice. The sound is checked for the
    // statement's first item and the picture for its second, so both halves of a statement are
    // covered.
    EXPECT_EQ(host->RequestsFor("/audio/w" + std::to_string(i) + ".wav").size(), 1u);
    EXPECT_EQ(host->RequestsFor("/sprites/p" + std::to_string(i) + ".png").size(), 1u);
  }
  EXPECT_EQ(game->stageQuestions.size(), 3u);
  EXPECT_TRUE(game->stageQuestions[0].isRight);
  EXPECT_FALSE(game->stageQuestions[1].isRight);
  // The attempt id comes from the service's reply, so time has to pass before it is read.
  Run(0.2);
  EXPECT_EQ(host->RequestsFor("/stageAttempt").size(), 1u);
  EXPECT_EQ(GameUtils::stageAttemptID, "att-1");
  CloseDemo();
  ASSERT_TRUE(RunUntil([&] { return Awaiting(); }));
  // Two items on screen, read aloud, then the controls.
  ASSERT_EQ(game->activeOptions.size(), 2u);
  // Two items stand evenly about the centre, three units to each side, with the statement's own
  // item on the left and its option on the right.
  EXPECT_EQ(game->activeOptions[0]->object().position(), (platform::Vec3{-3, 1.5f, 0}));
  EXPECT_EQ(game->activeOptions[1]->object().position(), (platform::Vec3{3, 1.5f, 0}));
  EXPECT_EQ(game->activeOptions[0]->textMesh->text, "w0");
  // The place is taken while the control still shows. Tap() aims at a point on the canvas, so it
  // can touch the spot after the control is hidden.
  const platform::Vec2 yes = platform::RectTransform::Of(*Named("trueButton"))->CanvasRect().Center();
  Press("trueButton");  // right: the statement is true
  EXPECT_FALSE(Awaiting());
  Tap(yes);  // a second press where the hidden control was does nothing
  ASSERT_TRUE(RunUntil([&] { return Awaiting(); }));
  Press("trueButton");  // wrong: the second statement is false
  ASSERT_TRUE(RunUntil([&] { return Awaiting(); }));
  EXPECT_EQ(GameUtils::curLives, 4);
  // Taken just before the last press, so the time to completion can be compared with the length of
  // the instruction. A replayed instruction would make it at least that long.
  const double lastAnswer = engine().time();
  Press("falseButton");  // wrong on the last question: completion at once, no instruction again
  ASSERT_TRUE(RunUntil([&] { return CompletionOpened(); }));
  EXPECT_LT(engine().time() - lastAnswer, kInstruction);
  EXPECT_EQ(engine().sceneByName("TrueOrFalse"), nullptr);  // the stage's scene went away
  // Answers are grouped by the right answer, so three questions give two entries. Questions 0 and
  // 2 are both true: one answered rightly and one with "false", which gives 1 correct and 1
  // incorrect under "true". Question 1 is false and was answered "true", which gives the second
  // entry.
  const auto& q = StageAttemptAPI::questionsAsked;
  ASSERT_EQ(q.size(), 2u);  // the question text is the right answer
  EXPECT_EQ(q[0].item, "true");
  EXPECT_EQ(q[0].correctAnswers, 1);
  EXPECT_EQ(q[0].incorrectAnswers, 1);
  EXPECT_EQ(q[0].incorrectSubmissions, (std::vector<std::vector<std::string>>{{"false"}}));
  EXPECT_EQ(q[1].item, "false");
  EXPECT_EQ(q[1].incorrectSubmissions, (std::vector<std::vector<std::string>>{{"true"}}));
  EXPECT_EQ(GameUtils::GetStars(), 1);
  EXPECT_TRUE(engine().usage().Has("gameTrueOrFalse.end"));
  // Leaving the scene closed the attempt and queued the level's progress.
  Run(0.2);
  EXPECT_EQ(host->RequestsFor("/stageAttempt/att-1").size(), 1u);
  // Progress is keyed by the level's id, the same 7 that ends the items request "/item/levelId/7".
  EXPECT_TRUE(Lumora::API::Player::unsentProgress.contains(7));
}

TEST_F(TrueOrFalseFixture, TheFirstQuestionWaitsForTheInstructionEvenWhenTheDemoIsClosedEarly) {
  ServeLevel(Level(2));
  Open(MakeStage(2));
  ASSERT_TRUE(RunUntil([&] { return DemoShown(); }));
  // The clock starts when the demonstration appears, not when it closes, because closing it early
  // must not shorten the wait.
  const double shown = engine().time();
  CloseDemo();
  ASSERT_TRUE(RunUntil([&] { return !Game()->activeOptions.empty(); }));
  // delay, the instruction, delay again
  EXPECT_NEAR(engine().time() - shown, 0.8 + kInstruction + 0.8, 0.05);
}

// The beaver of the demonstration is the stage's guide: it says the
// instruction (its mouth moves while the line plays, and rests after), and
// it lives only while the demonstration shows.
TEST_F(TrueOrFalseFixture, TheDemonstrationsBeaverSaysTheInstructionAndGoesWithTheDemo) {
  ServeLevel(Level(2));
  Open(MakeStage(2));
  ASSERT_TRUE(RunUntil([&] { return DemoShown(); }));
  const double shown = engine().time();
  Marblemoor::ActorReference* beaver = Marblemoor::ActorReference::GetActor(Marblemoor::Actor::beaver);
  ASSERT_NE(beaver, nullptr);
  ASSERT_NE(beaver->anim.get(), nullptr);
  EXPECT_NE(engine().FindByName("guideBeaver"), nullptr);
  EXPECT_NE(engine().FindByName("guideLog"), nullptr);
  // Reads the flag afresh on each call, so the same lambda serves before, during and after the
  // line.
  auto talking = [&] { return beaver->anim->GetBool("Talking"); };
  auto* mouth = beaver->object().GetComponent<Marblemoor::MeshSpriteChanger>();
  ASSERT_NE(mouth, nullptr);
  EXPECT_FALSE(talking());  // quiet before the instruction
  std::set<int> shapes;
  // Samples the beaver about thirty times a second until a little after the line ends. The moments
  // around the start and the end fall in neither branch, so a change that lands a frame early or
  // late does not fail the test.
  while (engine().time() - shown < 0.8 + kInstruction + 0.4) {
    Run(1.0 / 30);
    const double t = engine().time() - shown;
    if (t > 0.85 && t < 0.8 + kInstruction - 0.05) {
      EXPECT_TRUE(talking()) << t;
      // The set keeps distinct shapes only. The Talking flag could be on with a still mouth, so at
      // least two shapes must turn up while the line plays.
      shapes.insert(mouth->index);
    } else if (t > 0.8 + kInstruction + 0.1) {
      EXPECT_FALSE(talking()) << t;
      EXPECT_EQ(mouth->index, 0) << t;
    }
  }
  EXPECT_GE(shapes.size(), 2u) << "the mouth did not move while the line played";
  CloseDemo();
  Run(0.2);
  // The actor is still reached through its pointer here, so this relies on the demonstration
  // hiding the beaver rather than destroying it.
  EXPECT_FALSE(beaver->object().activeInHierarchy()) << "the guide stays about with its demonstration closed";
}

// With no question to ask, closing the demonstration leads straight to completion. The wait is cut
// to 5 seconds from the usual 20, and no answer may be recorded.
TEST_F(TrueOrFalseFixture, EmptyItemsEndTheStageAtOnceWhenTheDemoCloses) {
  ServeLevel(nlohmann::json::array());
  Open(MakeStage(0));
  ASSERT_TRUE(RunUntil([&] { return DemoShown(); }));
  CloseDemo();
  ASSERT_TRUE(RunUntil([&] { return CompletionOpened(); }, 5));
  EXPECT_TRUE(StageAttemptAPI::questionsAsked.empty());
}

TEST_F(TrueOrFalseFixture, AFailedItemsRequestIsSentAgainAfterTheNextVerifiedCheck) {
  ServeLevel(Level(1));
  // Answers this path by attempt number, counted from 1: the first request fails with a 500, and
  // later ones get a level of one statement.
  host->On("/item/levelId/7", [](const contenttest::FakeContentHost::Request&, int attempt) {
    if (attempt == 1) return contenttest::FakeContentHost::Answer(500, R"({"message": "down"})");
    return contenttest::FakeContentHost::Answer(200, Level(1).dump());
  });
  GameTrueOrFalse* game = Open(MakeStage(1));
  ASSERT_TRUE(RunUntil([&] { return host->RequestsFor("/item/levelId/7").size() == 1; }));
  // Two frames let the game take in the failed reply before its state is read. The items must
  // still be empty and the request flag set again, or the stage would never load.
  Frame();
  Frame();
  EXPECT_FALSE(game->itemJSON.has_value());
  EXPECT_TRUE(game->callItemAPI);  // armed again
  // The demonstration comes only once the items have arrived, so by now the second request has
  // succeeded.
  ASSERT_TRUE(RunUntil([&] { return DemoShown(); }));
  EXPECT_EQ(host->RequestsFor("/item/levelId/7").size(), 2u);
  EXPECT_EQ(game->stageQuestions.size(), 1u);
}

TEST_F(TrueOrFalseFixture, OneItemOnScreenStandsInTheMiddle) {
  nlohmann::json items = nlohmann::json::array(
      {{{"_id", "cat"}, {"itemType", "Word"}, {"text", "cat"}, {"image", "cat"}, {"options", {{"isAnswer", true}}}}});
  ServeLevel(items);
  // One item on screen, and no audio among the stage's contents.
  GameTrueOrFalse* game = Open(MakeStage(1, 1, false));
  ASSERT_TRUE(RunUntil([&] { return DemoShown(); }));
  // The option carries only isAnswer and no item of its own. The statement's truth is still read
  // from it, while the question's list of options stays empty.
  EXPECT_TRUE(game->stageQuestions[0].isRight);
  EXPECT_TRUE(game->stageQuestions[0].options.empty());
  CloseDemo();
  ASSERT_TRUE(RunUntil([&] { return !game->activeOptions.empty(); }));
  ASSERT_EQ(game->activeOptions.size(), 1u);
  EXPECT_EQ(game->activeOptions[0]->object().position(), (platform::Vec3{0, 1.5f, 0}));
  // Without sound in the contents the controls come with the items.
  EXPECT_TRUE(Awaiting());
  // Three items have no layout: the result is an empty list, not an error.
  EXPECT_EQ(GameTrueOrFalse::Positions(3).size(), 0u);
}

TEST_F(TrueOrFalseFixture, FiveRightAnswersFillTheMeterAndEndTheStageBeforeTheSixthQuestion) {
  ServeLevel(Level(8));
  GameTrueOrFalse* game = Open(MakeStage(8));
  ASSERT_TRUE(RunUntil([&] { return DemoShown(); }));
  CloseDemo();
  // The loop does not wait after the fifth press, so the checks below start from the moment the
  // meter fills. Question i is the i-th one asked, which lets the right control be read from
  // stageQuestions.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(RunUntil([&] { return Awaiting(); })) << i;
    Press(game->stageQuestions[i].isRight ? "trueButton" : "falseButton");
  }
  EXPECT_FLOAT_EQ(GameUtils::bucketRatio, 1.0f);
  // After the pause the loop finds the meter full and completes.
  Run(1.7);
  EXPECT_FALSE(CompletionOpened());
  ASSERT_TRUE(RunUntil([&] { return CompletionOpened(); }, 3));
  // Eight questions were served, but the full meter ends the stage first, so the sixth is never
  // counted as asked.
  EXPECT_EQ(GameUtils::questionsAsked, 5);
  EXPECT_EQ(GameUtils::GetStars(), 3);
}

TEST_F(TrueOrFalseFixture, WrongAnswersReplayTheInstructionAndTheLastLifeEndsTheStage) {
  ServeLevel(Level(8));
  // Set before the stage opens, so that it starts with two lives. The two wrong answers below then
  // take curLives from 2 to 0.
  GameUtils::maxLives = 2;
  GameTrueOrFalse* game = Open(MakeStage(8));
  ASSERT_TRUE(RunUntil([&] { return DemoShown(); }));
  CloseDemo();
  ASSERT_TRUE(RunUntil([&] { return Awaiting(); }));
  Press(game->stageQuestions[0].isRight ? "falseButton" : "trueButton");
  // The next question comes after the instruction, without the pause.
  const double wrongAt = engine().time();
  // questionNumber counts from 0, so 1 is the second question. Watching it catches the moment the
  // question is put, before its items are read aloud and the controls return.
  ASSERT_TRUE(RunUntil([&] { return game->questionNumber == 1; }));
  EXPECT_NEAR(engine().time() - wrongAt, kInstruction, 0.05);
  ASSERT_TRUE(RunUntil([&] { return Awaiting(); }));
  Press(game->stageQuestions[1].isRight ? "falseButton" : "trueButton");
  EXPECT_EQ(GameUtils::curLives, 0);
  ASSERT_TRUE(RunUntil([&] { return CompletionOpened(); }, 1));  // at once: 0.25 s to the screen
  EXPECT_EQ(GameUtils::GetStars(), 0);
}

TEST_F(TrueOrFalseFixture, ControlsPressedWhilePausedDoNothingAndStayShown) {
  ServeLevel(Level(2));
  GameTrueOrFalse* game = Open(MakeStage(2));
  ASSERT_TRUE(RunUntil([&] { return DemoShown(); }));
  CloseDemo();
  ASSERT_TRUE(RunUntil([&] { return Awaiting(); }));
  GameUtils::gamePaused = true;
  Press("trueButton");
  // Calls the game directly as well as through the button, so the pause has to be respected by
  // SubmitAnswer itself and not only by the control.
  game->SubmitAnswer(false);
  EXPECT_TRUE(Awaiting());
  EXPECT_TRUE(StageAttemptAPI::questionsAsked.empty());
  GameUtils::gamePaused = false;
  Press("trueButton");
  EXPECT_FALSE(Awaiting());
  // One entry, not two or three: the answers tried during the pause were dropped, not held back
  // until play went on.
  EXPECT_EQ(StageAttemptAPI::questionsAsked.size(), 1u);
}

TEST_F(TrueOrFalseFixture, ARefusedAttemptStartIsSentAgainAloneKeepingTheAnswers) {
  // Refuses the first two openings with a 503 and accepts the third, so three requests are
  // expected in all.
  host->On("/stageAttempt", [](const contenttest::FakeContentHost::Request&, int attempt) {
    if (attempt <= 2) return contenttest::FakeContentHost::Answer(503, R"({"message": "busy"})");
    return contenttest::FakeContentHost::Answer(201, R"({"_id": "att-late"})");
  });
  ServeLevel(Level(6));
  GameTrueOrFalse* game = Open(MakeStage(6));
  ASSERT_TRUE(RunUntil([&] { return DemoShown(); }));
  // Long enough for the first refusal to come back and be logged.
  Run(0.1);
  EXPECT_TRUE(platform::Log::Contains("Cannot start the stage attempt\n{\"message\":\"busy\"}"));
  CloseDemo();
  ASSERT_TRUE(RunUntil([&] { return Awaiting(); }));
  // Answered while the attempt still has no id, since the opening has been refused. The answer
  // must outlive the later retries.
  Press(game->stageQuestions[0].isRight ? "trueButton" : "falseButton");
  ASSERT_TRUE(RunUntil([&] { return GameUtils::stageAttemptID == "att-late"; }, 10));
  EXPECT_EQ(host->RequestsFor("/stageAttempt").size(), 3u);
  EXPECT_EQ(game->attemptStartsSent(), 3);
  // The stage was not started twice: one demo, one set of questions, and the
  // answer given before the late opening is still recorded.
  EXPECT_EQ(StageAttemptAPI::questionsAsked.size(), 1u);
  ASSERT_TRUE(RunUntil([&] { return Awaiting(); }));
  // The number is counted from 0 and questionsAsked from 1, so 1 and 2 both mean the second
  // question.
  EXPECT_EQ(game->questionNumber, 1);
  EXPECT_EQ(GameUtils::questionsAsked, 2);
  EXPECT_EQ(game->activeOptions.size(), 2u);
  // Counts the options in the whole engine, not just the game's own list. Two means the first
  // question's items are gone and no second set was made by the late opening.
  EXPECT_EQ(engine().FindAllOfType<Marblemoor::Option>().size(), 2u);
}

}  // namespace

namespace {

TEST_F(TrueOrFalseFixture, TheBackControlLeavesTheStageWithNoStarsAndReportsIt) {
  ServeLevel(Level(4));
  GameTrueOrFalse* game = Open(MakeStage(4));
  ASSERT_TRUE(RunUntil([&] { return DemoShown(); }));
  CloseDemo();
  ASSERT_TRUE(RunUntil([&] { return Awaiting(); }));
  Press(game->stageQuestions[0].isRight ? "trueButton" : "falseButton");
  // Shorter than the pause that follows a right answer, so the child leaves between two questions.
  // That is why the report below counts one question answered.
  Run(0.2);
  auto* ui = Lumora::UI::UIController::getInstance();
  ASSERT_NE(ui, nullptr);
  ui->Back();
  ASSERT_TRUE(RunUntil([&] { return engine().sceneByName("TrueOrFalse") == nullptr; }, 5));
  EXPECT_TRUE(GameUtils::backedOut);
  EXPECT_EQ(GameUtils::GetStars(), 0);
  const auto& events = engine().usage().Recorded();
  auto back = std::find_if(events.begin(), events.end(), [](const platform::UsageEvent& e) { return e.name == "game.back"; });
  ASSERT_NE(back, events.end());
  // The value is the stage's ID from the fixture's MakeStage. at() throws when a key is absent and
  // std::get throws when the type differs, so this checks the key and its type along with the
  // value.
  EXPECT_EQ(std::get<std::string>(back->data.at("stage")), "21");
  EXPECT_EQ(std::get<int32_t>(back->data.at("questions answered")), 1);  // the next one is not asked yet
  // Leaving still closes the attempt and queues the level, with no stars.
  Run(0.2);
  EXPECT_EQ(host->RequestsFor("/stageAttempt/att-1").size(), 1u);
  ASSERT_TRUE(Lumora::API::Player::unsentProgress.contains(7));
  // The one right answer given earlier earns nothing: backing out sets the queued stars to 0.
  EXPECT_EQ(Lumora::API::Player::unsentProgress[7].starsEarned, 0);
}

}  // namespace
