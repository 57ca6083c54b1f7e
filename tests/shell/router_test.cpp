/*
 * Checks moving between screens in a booted shell. Each test loads the base scene, lets simulated
 * time pass until the landing screen is up, then asks UIController or UIRouteController for
 * another screen and advances time again. Results are read from the loaded scene list, the
 * history, the usage record and the log. The history, the pending load and the hooks are static,
 * so a hook belongs before the step that calls it, and the fixture clears this state between
 * tests.
 */
#include "shell/class_singleton.h"
#include "shell_fixture.h"

using namespace Lumora::UI;

namespace {

class RouterTest : public ShellFixture {
 protected:
  // Leaves time after the request because switchView only starts the load. A failed ASSERT here
  // returns from this helper alone, so the calling test carries on with its next line.
  void Open(const std::string& screen) {
    Controller()->switchView(screen);
    Run(0.5);
    ASSERT_TRUE(Loaded(screen)) << screen;
  }
};

TEST_F(RouterTest, StartsOnLandingWithItInHistoryAndOnlyTheBaseSceneBeside) {
  Boot();
  EXPECT_FALSE(Loaded("Landing"));  // requested on a later frame
  Run(0.5);
  EXPECT_TRUE(Loaded("Landing"));
  // Comparing the whole list also catches a scene that was left behind, which a check on one name
  // would miss.
  EXPECT_EQ(engine->LoadedSceneNames(), (std::vector<std::string>{"UI", "Landing"}));
  EXPECT_EQ(History(), (std::vector<std::string>{"Landing"}));
  EXPECT_EQ(UIController::current, "Landing");
  EXPECT_FALSE(Controller()->loadingScreen->activeSelf());
}

TEST_F(RouterTest, ScreensReplaceEachOtherAndTheLoadHoldsUntilAllowed) {
  Boot();
  Run(0.5);
  Controller()->switchView("ClassSelect");
  // The pending load is visible as soon as switchView returns, before any frame has run.
  ASSERT_TRUE(UIController::curAsync);
  engine->Step(1.0 / 60);
  EXPECT_FALSE(ui->touchAsPointerClicks());  // presses ignored while loading
  Run(0.5);
  EXPECT_TRUE(ui->touchAsPointerClicks());
  EXPECT_EQ(engine->LoadedSceneNames(), (std::vector<std::string>{"UI", "ClassSelect"}));
  // History keeps Landing although its scene has been unloaded; going back depends on that entry.
  EXPECT_EQ(History(), (std::vector<std::string>{"Landing", "ClassSelect"}));
  EXPECT_TRUE(platform::Log::Contains("Unloading: Landing"));
}

TEST_F(RouterTest, TwoSwitchViewsInOneFrameLoadOnlyTheFirst) {
  Boot();
  Run(0.5);
  Controller()->switchView("ClassSelect");
  // The first load is still pending here, so this request is dropped and not queued: half a second
  // later HomeSchool has still not appeared.
  Controller()->switchView("HomeSchool");
  Run(0.5);
  EXPECT_TRUE(Loaded("ClassSelect"));
  EXPECT_FALSE(Loaded("HomeSchool"));
}

TEST_F(RouterTest, SamePageGuardSparesOnlyTheReEnterableScreens) {
  Boot();
  Run(0.5);
  Open("WorldSelect");
  Controller()->switchView("WorldSelect");
  // An empty curAsync shows that the request was turned down before a load began.
  EXPECT_FALSE(UIController::curAsync);
  EXPECT_TRUE(platform::Log::Contains("Error - Did you attempt to enter the same page you're on?"));

  Open("StageSelect");
  Controller()->switchView("StageSelect");
  EXPECT_TRUE(UIController::curAsync);  // reloads
  Run(0.5);
  EXPECT_EQ(engine->LoadedSceneNames(), (std::vector<std::string>{"UI", "StageSelect"}));
}

// Lives on an object inside the screen's scene, so a reload destroys one copy and creates another
// under the same static instance.
struct ScreenSingleton : ClassSingleton<ScreenSingleton> {};

TEST_F(RouterTest, ReopeningTheSameScreenKeepsItsSingleton) {
  // Takes the place of the plain StageSelect that SetUp registered, so it has to run before the
  // screen is first opened.
  engine->RegisterScene("StageSelect", [](platform::Scene& s) {
    platform::Object* c = MakeCanvas(s, "StageSelectCanvas", 0);
    c->AddComponent<PageVisit>();
    platform::Engine::Current()->CreateObjectIn(s, "StageMap")->AddComponent<ScreenSingleton>();
  });
  Boot();
  Run(0.5);
  Open("StageSelect");
  // Held as a Ref because the object dies during the reload: the Ref then tests false, where a raw
  // pointer would dangle.
  platform::Ref<ScreenSingleton> first = platform::MakeRef(ScreenSingleton::getInstance());
  ASSERT_TRUE(first);
  Controller()->switchView("StageSelect");
  Run(1.0);
  EXPECT_EQ(engine->LoadedSceneNames(), (std::vector<std::string>{"UI", "StageSelect"}));
  EXPECT_FALSE(first) << "the old copy went with its scene";
  ScreenSingleton* now = ScreenSingleton::getInstance();
  ASSERT_NE(now, nullptr) << "the reopened screen has its singleton";
  // Checks the owner as well as the pointer: the instance must belong to the scene now loaded
  // under this name, and the count below rules out a second copy.
  EXPECT_EQ(now->object().scene(), engine->sceneByName("StageSelect"));
  EXPECT_EQ(engine->FindAllOfType<ScreenSingleton>().size(), 1u);
}

TEST_F(RouterTest, BackOnAOneEntryHistoryOpensLanding) {
  Boot();
  Run(0.5);
  Open("HomeSchool");
  // Opening HomeSchool left Landing in front of it in the history. Cutting the list to one entry
  // leaves Back with no previous screen to return to.
  UIController::history = std::vector<std::string>{"HomeSchool"};
  Controller()->Back();
  // Back asks for a named route here, and the request is still waiting when the call returns; the
  // screen changes in the frames that follow.
  EXPECT_TRUE(Routes()->IsRoutePending("GoTo_Landing"));
  Run(0.5);
  EXPECT_TRUE(Loaded("Landing"));
  EXPECT_TRUE(engine->usage().Has("all.back"));
}

TEST_F(RouterTest, GoBackPopsTheCurrentScreenAndReopensThePreviousOne) {
  Boot();
  Run(0.5);
  Open("ClassSelect");
  Open("PlayerSelect");
  ASSERT_EQ(History(), (std::vector<std::string>{"Landing", "ClassSelect", "PlayerSelect"}));
  Controller()->GoBack();
  Run(0.5);
  EXPECT_TRUE(Loaded("ClassSelect"));
  // Three entries become two: PlayerSelect is removed, and reopening ClassSelect does not add it a
  // second time.
  EXPECT_EQ(History(), (std::vector<std::string>{"Landing", "ClassSelect"}));
}

TEST_F(RouterTest, GoBackCancelsDelayedRouteRequestsMadeElsewhere) {
  Boot();
  Run(0.5);
  Open("ClassSelect");
  Open("HomeSchool");
  Routes()->RequestRoute("GoTo_ChildSelect", 0.5f);  // like a delayed start-up route
  Controller()->GoBack();
  // Runs well past the 0.5 s delay, so the ChildSelect request would have fired by now had it
  // survived GoBack.
  Run(1.5);
  EXPECT_TRUE(Loaded("ClassSelect"));
  EXPECT_FALSE(Loaded("ChildSelect"));
}

TEST_F(RouterTest, BackInAMiniGameEndsTheStageAndRoutesByPlacement) {
  for (bool placement : {true, false}) {
    // The framework has already called SetUp once; calling it again gives each pass a new engine.
    // It also resets the hooks, so they must be assigned after it.
    SetUp();
    int backedOut = 0;
    // Captures a counter local to this pass, which is why TearDown at the end of the loop body
    // clears the hooks before the counter goes out of scope.
    ShellHooks::backOutOfStage = [&] { ++backedOut; };
    ShellHooks::isPlacementStage = [placement] { return placement; };
    ShellHooks::stageBackUsage = [] {
      return platform::UsageData{{"world", 3}, {"stage", std::string("3-2")}, {"questions answered", 4},
                                 {"lives left", 2}};
    };
    Boot();
    Run(0.5);
    Open("StageSelect");
    Open("Building");
    Controller()->Back();
    Run(0.8);
    EXPECT_EQ(backedOut, 1);
    EXPECT_TRUE(engine->usage().Has("game.back"));
    // The screen before Building is StageSelect in both passes, so arriving at WorldSelect for a
    // placement stage shows that the hook decides and not the history alone.
    EXPECT_TRUE(Loaded(placement ? "WorldSelect" : "StageSelect")) << placement;
    // The framework calls TearDown once more after the test, which works because resetting an
    // empty engine pointer does nothing.
    TearDown();
  }
}

TEST_F(RouterTest, BackOnWorldSelectAsTeacherPlaySignsOutWithoutADialog) {
  std::vector<std::string> actions;
  int logouts = 0;
  ShellHooks::userType = [] { return std::string("Teacher Play"); };
  ShellHooks::playerLogout = [&] { ++logouts; };
  ShellHooks::logAction = [&](const std::string& a) { actions.push_back(a); };
  Boot();
  Run(0.5);
  Open("WorldSelect");
  Controller()->Back();
  // Looked at before any frame runs, since the dialog on ChildSelect is already showing when Back
  // returns.
  EXPECT_FALSE(Dialog()->isShowing());
  Run(0.5);
  EXPECT_EQ(logouts, 1);
  EXPECT_NE(std::find(actions.begin(), actions.end(), "USER_LOGOUT"), actions.end());
  EXPECT_TRUE(Loaded("Landing"));
}

TEST_F(RouterTest, BackOnChildSelectAsksAndYesSignsOut) {
  int logouts = 0;
  ShellHooks::playerLogout = [&] { ++logouts; };
  Boot();
  Run(0.5);
  Open("ChildSelect");
  Controller()->Back();
  ASSERT_TRUE(Dialog()->isShowing());
  EXPECT_EQ(Dialog()->titleText->text, "Switch Users?");
  EXPECT_EQ(Dialog()->bodyText->text, "Do you want to switch users?");
  Dialog()->OnAffirmClicked();
  Run(0.5);
  EXPECT_EQ(logouts, 1);
  EXPECT_FALSE(Dialog()->isShowing());
  EXPECT_TRUE(Loaded("Landing"));
  EXPECT_TRUE(engine->usage().Has("playerSelect.exit"));
}

TEST_F(RouterTest, InterfaceVariantIsWrittenOnceAndKept) {
  std::set<int> seen;
  // The seeds are fixed, so the result is repeatable. Over the 40 starts both variants must turn
  // up, and no value other than 1 or 2.
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    auto e = std::make_unique<platform::Engine>(platform::EngineOptions{"", true, seed});
    engine.swap(e);
    // Destroys the previous engine before anything is added to the new one. The screens from SetUp
    // go with it, so these engines know only the base scene.
    e.reset();
    // The old pointer belonged to the destroyed engine and has to be replaced.
    ui = engine->AddSystem(std::make_unique<platform::UISystem>(*engine));
    Boot();
    engine->Step(0.02);
    int v = engine->prefs().GetInt("lumora_ui_version");
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2}));
  // A second start of the base scene (a relaunch) keeps the stored value.
  engine->prefs().SetInt("lumora_ui_version", 2);
  engine->Destroy(&Controller()->object());
  engine->CreateObjectIn(*engine->sceneByName("UI"), "again")->AddComponent<UIController>();
  engine->Step(0.02);
  EXPECT_EQ(engine->prefs().GetInt("lumora_ui_version"), 2);
}

TEST_F(RouterTest, LoadingBarHidesWithoutAwaitedDownloads) {
  Boot();
  Run(0.1);
  // Visibility follows the text and not the progress: the same 0.5 hides the bar while the text is
  // empty, and shows it half filled once a file is named.
  Controller()->remainingText->text = "";
  Controller()->UpdateLoadingBar(0.5f);
  EXPECT_FALSE(Controller()->loadingBar->activeSelf());
  Controller()->remainingText->text = "Waiting for: cat.png";
  Controller()->UpdateLoadingBar(0.5f);
  EXPECT_TRUE(Controller()->loadingBar->activeSelf());
  EXPECT_FLOAT_EQ(Controller()->foreground->fillAmount, 0.5f);
}

TEST_F(RouterTest, UnknownRoutesAndScenesAreHarmless) {
  Boot();
  Run(0.5);
  Routes()->RequestRoute("GoTo_Nowhere");
  EXPECT_TRUE(platform::Log::Contains("No route named \"GoTo_Nowhere\""));
  Controller()->switchView("Nowhere");
  // A load left pending here would block later requests, as a second switchView in the same frame
  // is ignored.
  EXPECT_FALSE(UIController::curAsync);
  EXPECT_TRUE(platform::Log::Contains("Scene \"Nowhere\" cannot be loaded"));
  Run(0.5);
  EXPECT_TRUE(Loaded("Landing"));
  Controller()->switchView("ClassSelect");  // the router still works
  Run(0.5);
  EXPECT_TRUE(Loaded("ClassSelect"));
}

TEST_F(RouterTest, PlayGameMapsGameTypesAndRefusesOthers) {
  // "Segment" has no scene of its own, so playGame logs and stays put; "Build" leads to the scene
  // "Building".
  ShellHooks::currentGameType = [] { return std::string("Segment"); };
  Boot();
  Run(0.5);
  Controller()->playGame();
  EXPECT_TRUE(platform::Log::Contains("No valid game scene indicated."));
  ShellHooks::currentGameType = [] { return std::string("Build"); };
  Controller()->playGame();
  EXPECT_EQ(Controller()->loadingText->text, "Get ready to play!");
  Run(0.5);
  EXPECT_EQ(engine->LoadedSceneNames(), (std::vector<std::string>{"UI", "Building"}));
}

TEST_F(RouterTest, PlayButtonChoosesTheFirstScreen) {
  Boot();
  Run(0.5);
  Routes()->CheckForSavedClassCodes();
  Run(0.5);
  EXPECT_TRUE(Loaded("HomeSchool"));
  EXPECT_TRUE(engine->usage().Has("title.play"));
  engine->prefs().SetString("HomePlayer", "1");
  Routes()->CheckForSavedClassCodes();
  Run(0.5);
  EXPECT_TRUE(Loaded("ClassCode"));
  // The HomePlayer preference is still set, so reaching ClassSelect shows that saved class codes
  // take precedence over it. With neither, the first press led to HomeSchool.
  ShellHooks::hasSavedClassCodes = [] { return true; };
  Routes()->CheckForSavedClassCodes();
  Run(0.5);
  EXPECT_TRUE(Loaded("ClassSelect"));
}

}  // namespace
