// The parent gate: the question, its answers, and guarded screens and
// pop-ups opening, closing and passing.
#include <gtest/gtest.h>

#include <regex>

#include "accounts/parent_lock.h"
#include "accounts/skill_testing_question.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "platform/ui_system.h"
#include "shell/page_visit.h"
#include "shell/ui_controller.h"
#include "shell/ui_route_controller.h"
#include "shell/widgets.h"
#include "tests/accounts/game_fixture.h"
#include "tests/accounts/screen_shots.h"

namespace {

using Marblemoor::ParentLock;
using Marblemoor::SkillTestingQuestion;
using namespace platform;

// A screen scene in the game's way: a tagged canvas with a page visit, and
// a lock when guarded.
void BuildScreen(Scene& s, bool guarded) {
  Object* canvas = Lumora::UI::MakeCanvas(s, s.name() + "Canvas", 0);
  canvas->SetTag("UIScreen");
  canvas->AddComponent<Lumora::UI::PageVisit>();
  if (guarded) canvas->AddComponent<ParentLock>();
}

// Runs the whole game with two more guarded screens, GateA and GateB, each reached by a route
// named "GoTo_" plus the scene's name. A test asks for a route, lets frames pass, then looks at
// which scenes are loaded and whether a question is alive.
class ParentGateTest : public accountstest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Start("http://127.0.0.1:9");
    Engine& e = game->engine();
    for (const char* name : {"GateA", "GateB"}) {
      e.RegisterScene(name, [](Scene& s) { BuildScreen(s, true); });
      // The route runs long after this loop has ended, so name is captured by value; it points to
      // a string literal and stays valid.
      Routes()->RegisterMethod(std::string("GoTo_") + name, [name] {
        Lumora::UI::UIController::getInstance()->switchView(name);
      });
    }
    // The tests start from the landing screen, so a game that never gets there fails here and no
    // test body runs.
    ASSERT_TRUE(StepUntil([&] { return e.sceneByName("Landing") != nullptr; }));
    Frames(3);
  }
  Lumora::UI::UIRouteController* Routes() { return Lumora::UI::UIRouteController::getInstance(); }
  // Null means that no question is open; the tests use it in that sense.
  SkillTestingQuestion* PopUp() { return game->engine().FindFirstOfType<SkillTestingQuestion>(); }
  bool Loaded(const char* scene) { return game->engine().sceneByName(scene) != nullptr; }
  // The switch, the lock and the question take effect in later frames, so what PopUp() and
  // Loaded() say is meaningful only after these steps.
  void Go(const std::string& route) {
    Routes()->InvokeRoute(route);
    Frames(8);
  }
  // The pop-up's question made known, and an answer typed on its keyboard.
  void Answer(SkillTestingQuestion* q, const std::string& typed) {
    q->answer->SetText("");
    // The text goes in as keyboard input, not with SetText, so the field's digit filter applies.
    // The frame after it delivers the text before validateAnswer reads the field.
    game->ui().input().Push({InputEvent::Kind::Text, {}, typed});
    Frames(1);
    q->validateAnswer();
    // A right answer removes the question during these frames, so q may be used afterwards only
    // when the answer was not accepted.
    Frames(8);
  }
};

TEST_F(ParentGateTest, QuestionsUseFactorsFourToElevenWithTheirProductsSixteenTo121) {
  // A fixed seed gives the same 400 questions on each run. Eight values for each factor make 64
  // ordered pairs, and only one of them gives 16 (4 * 4) and one 121 (11 * 11), so both ends must
  // turn up in the draws for the last two checks.
  platform::Random::Seed(99);
  const std::regex form(R"(What is (\d+) \* (\d+)\?)");
  int smallest = 1000, largest = 0;
  for (int i = 0; i < 400; ++i) {
    Object* copy = game->engine().Spawn(*Routes()->skillQuestionPopUp);
    Frames(1);
    auto* q = copy->GetComponent<SkillTestingQuestion>();
    std::smatch m;
    // The whole text must match, and the groups are read just below, so a mismatch ends the test.
    ASSERT_TRUE(std::regex_match(q->question->text, m, form)) << q->question->text;
    EXPECT_EQ(std::stoi(m[1]), q->one);
    EXPECT_EQ(std::stoi(m[2]), q->two);
    for (int f : {q->one, q->two}) {
      EXPECT_GE(f, 4);
      EXPECT_LE(f, 11);
    }
    smallest = std::min(smallest, q->one * q->two);
    largest = std::max(largest, q->one * q->two);
    EXPECT_FALSE(q->wrongShown());
    EXPECT_FALSE(q->error->activeSelf());
    game->engine().Destroy(copy);
  }
  EXPECT_EQ(smallest, 16);
  EXPECT_EQ(largest, 121);
}

TEST_F(ParentGateTest, OnlyAWholeRightNumberOpensTheScreen) {
  struct Case {
    std::string typed;
    bool opens;
    bool markedWrong;
  };
  // The question is 7 * 9 = 63. The field takes digits only: letters vanish.
  const std::vector<Case> cases = {
      {"", false, false},     {"abc", false, false}, {"64", false, true},      {"6", false, true},
      {"0063", true, false},  {"63", true, false},   {"6x3", true, false},     {"99999999", false, true},
  };
  // "6x3" loses its x and counts as 63, and "0063" is read as the number 63. "abc" leaves the
  // field empty, which neither opens the screen nor counts as a wrong answer.
  for (const auto& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    // The case before may have left GateA open, and a guarded screen opened from a guarded one
    // asks nothing. Going through the open landing screen makes the lock ask again.
    Go("GoTo_Landing");
    Go("GoTo_GateA");
    SkillTestingQuestion* q = PopUp();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->destinationRoute, "GoTo_GateA");
    EXPECT_FALSE(Loaded("GateA"));
    // The answer is judged by the factors as they stand now, so setting them gives each case the
    // same product. The text was written from the drawn factors, which is why only its beginning
    // is checked below.
    q->one = 7;
    q->two = 9;
    Answer(q, c.typed);
    EXPECT_EQ(Loaded("GateA"), c.opens);
    EXPECT_EQ(PopUp() == nullptr, c.opens);
    if (!c.opens) {
      EXPECT_EQ(q->wrongShown(), c.markedWrong);
      EXPECT_EQ(q->error->activeSelf(), c.markedWrong);
      EXPECT_EQ(q->question->text.rfind("What is ", 0), 0u) << "a wrong answer changed the question";
      q->closeBtn();
      Frames(2);
    }
    // The flag is static and so shared by all locks; it has to be down again after a pass as well
    // as after a close.
    EXPECT_FALSE(ParentLock::skillQuestionAsked);
  }
  // Text that reached the field some other way is not a number either.
  Go("GoTo_Landing");
  Go("GoTo_GateA");
  SkillTestingQuestion* q = PopUp();
  q->one = 7;
  q->two = 9;
  // SetText goes round the digit filter, so the space stays in the field. The result is that of an
  // empty field: no screen and no wrong mark.
  q->answer->SetText("6 3");
  q->validateAnswer();
  Frames(4);
  EXPECT_NE(PopUp(), nullptr);
  EXPECT_FALSE(q->wrongShown());
  // On a touch screen: the keypad, its delete key and the OK button.
  q->answer->SetText("");
  // 6 and 1 give "61", delete leaves "6", and 3 makes it "63".
  for (int d : {6, 1}) q->keypad[d]->Click();
  q->keypadDelete->Click();
  q->keypad[3]->Click();
  EXPECT_EQ(q->answer->text, "63");
  q->confirmButton->Click();
  Frames(8);
  EXPECT_TRUE(Loaded("GateA"));
}

TEST_F(ParentGateTest, ClosingLeavesTheChildWhereTheyWereAndOneAnswerAdmitsOneScreen) {
  Go("GoTo_GateA");
  SkillTestingQuestion* q = PopUp();
  ASSERT_NE(q, nullptr);
  // The landing screen is back behind the question, and stays after closing.
  EXPECT_TRUE(Loaded("Landing"));
  EXPECT_FALSE(Loaded("GateA"));
  // The refused visit to GateA leaves no entry of its own at the end of the history.
  EXPECT_EQ(Lumora::UI::UIController::history->back(), "Landing");
  q->closeBtn();
  Frames(4);
  EXPECT_EQ(PopUp(), nullptr);
  EXPECT_TRUE(Loaded("Landing"));
  EXPECT_FALSE(Loaded("GateA"));

  Go("GoTo_GateA");
  q = PopUp();
  // The factors are random here, so the right answer is worked out from the question itself.
  Answer(q, std::to_string(q->one * q->two));
  ASSERT_TRUE(Loaded("GateA"));
  EXPECT_FALSE(Loaded("Landing"));
  EXPECT_EQ(Lumora::UI::UIController::history->back(), "GateA");
  // A guarded screen opened from a guarded screen asks nothing.
  Go("GoTo_GateB");
  EXPECT_EQ(PopUp(), nullptr);
  EXPECT_TRUE(Loaded("GateB"));
  EXPECT_FALSE(Loaded("GateA"));
  // Back on an open screen, the next guarded screen asks again.
  Go("GoTo_Landing");
  Go("GoTo_GateB");
  EXPECT_NE(PopUp(), nullptr);
  EXPECT_FALSE(Loaded("GateB"));
}

TEST_F(ParentGateTest, QuestionOverTheLandingScreenIsReadable) {
  platform::sdl::OffscreenPresenter offscreen;
  game->SetPresenter(&offscreen);
  Go("GoTo_GateA");
  SkillTestingQuestion* q = PopUp();
  ASSERT_NE(q, nullptr);
  ASSERT_TRUE(accountstest::SaveShots(*game, offscreen, "parent-gate"));
  q->one = 7;
  q->two = 9;
  // One less than 7 * 9 = 63, so the question stays up with its wrong mark for the second picture.
  game->ui().input().Push({InputEvent::Kind::Text, {}, "62"});
  Frames(1);
  q->validateAnswer();
  Frames(2);
  ASSERT_TRUE(accountstest::SaveShots(*game, offscreen, "parent-gate-wrong"));
  EXPECT_TRUE(q->wrongShown());
  // The presenter is a local of this test, so the game is taken off it before it goes out of
  // scope.
  game->SetPresenter(nullptr);
}

TEST_F(ParentGateTest, AGuardedPopUpIsReplacedByTheQuestionAndReopenedByItsRoute) {
  Engine& e = game->engine();
  // A store purchase confirmation, made from a template as screens make them.
  Object* tmpl = e.CreateTemplate("BuyConfirm");
  tmpl->AddComponent<RectTransform>();
  tmpl->AddComponent<ParentLock>()->isPopUp = true;
  Object* host = e.FindByName("LandingCanvas");
  ASSERT_NE(host, nullptr);
  int reopened = 0;
  Routes()->RegisterMethod("GoTo_BuyConfirm", [&] {
    // Counts runs of the route only. The first copy is spawned directly, so the count goes from 0
    // to 1 when the right answer calls the route.
    ++reopened;
    e.Spawn(*tmpl, host);
  });
  const size_t historyBefore = Lumora::UI::UIController::history->size();
  e.Spawn(*tmpl, host);
  Frames(3);
  SkillTestingQuestion* q = PopUp();
  ASSERT_NE(q, nullptr);
  // The copy is named "BuyConfirm(Clone)", yet the route is built on the template's name without
  // the suffix.
  EXPECT_EQ(q->destinationRoute, "GoTo_BuyConfirm");
  EXPECT_EQ(e.FindByName("BuyConfirm(Clone)"), nullptr);
  EXPECT_TRUE(Loaded("Landing"));
  // A pop-up is not a visited screen: the history is neither added to nor cut back.
  EXPECT_EQ(Lumora::UI::UIController::history->size(), historyBefore);
  Answer(q, std::to_string(q->one * q->two));
  EXPECT_EQ(reopened, 1);
  // The reopened copy carries the same lock but stays, because the answer just given lets it
  // through.
  EXPECT_NE(e.FindByName("BuyConfirm(Clone)"), nullptr);
  EXPECT_EQ(PopUp(), nullptr);
  EXPECT_TRUE(Loaded("Landing"));
}

TEST(ParentGateAlone, AGuardedScreenThatIsTheOnlySceneStaysBehindTheQuestion) {
  platform::Log::SetEcho(false);
  Engine e(EngineOptions{"", true, 5});
  e.AddSystem(std::make_unique<UISystem>(e));
  // No game runs here, so the scene brings its own route controller and hands it the question's
  // template.
  e.RegisterScene("Solo", [](Scene& s) {
    auto* routes = Engine::Current()->CreateObjectIn(s, "Routes")->AddComponent<Lumora::UI::UIRouteController>();
    routes->skillQuestionPopUp = SkillTestingQuestion::BuildTemplate(*Engine::Current())->SelfRef();
    Object* canvas = Lumora::UI::MakeCanvas(s, "SoloCanvas", 0);
    canvas->SetTag("UIScreen");
    canvas->AddComponent<ParentLock>();
  });
  e.LoadSceneNow("Solo");
  for (int i = 0; i < 3; ++i) e.Step(1.0 / 60);
  EXPECT_NE(e.FindFirstOfType<SkillTestingQuestion>(), nullptr);
  // There is no other scene to go back to, so the canvas and its scene stay, tag included, with
  // the question added to them.
  EXPECT_NE(e.FindByName("SoloCanvas"), nullptr);
  EXPECT_NE(e.sceneByName("Solo"), nullptr);
  EXPECT_EQ(e.FindByName("SoloCanvas")->tag(), "UIScreen");
  platform::Log::SetEcho(true);
}

}  // namespace
