// The scenario runner drives screens the way a child would and stops at
// the first expectation that does not hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/game.h"
#include "app/scenario.h"
#include "platform/log.h"
#include "platform/sdl/sdl_backend.h"
#include "shell/dialog_overlay.h"
#include "shell/page_visit.h"
#include "shell/widgets.h"

namespace {

using namespace Marblemoor;
using namespace platform;

// Runs short scenario texts against a booted headless game and checks the return code, the printed
// output and the failure text. RunLines writes the text to a temporary file and passes it to
// RunFile, which builds a new ScenarioRunner and stores what it reported in the fixture. The game
// outlives each runner, so a scene or dialog left by one run is still there for the next run in
// the same test. Tests that use the small Form scene must load it themselves.
class ScenarioRunnerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sdl::InitSdl(true); }
  void SetUp() override {
    Log::SetEcho(false);
    GameSettings s;
    s.dataDir = (std::filesystem::temp_directory_path() / ("mm-scn-" + std::to_string(getpid()))).string();
    s.headless = true;
    s.memoryPrefs = true;
    game = std::make_unique<Game>(s);
    game->SetPresenter(&offscreen);
    game->Boot();
    // A small form: a name field, a button that copies it into a label.
    game->engine().RegisterScene("Form", [](Scene& scene) {
      Object* canvas = Lumora::UI::MakeCanvas(scene, "FormCanvas", 0);
      canvas->AddComponent<Lumora::UI::PageVisit>();
      Object* field = Lumora::UI::MakeBox(canvas, "nameField", {0.5f, 0.5f}, {0, 200}, {800, 120});
      Lumora::UI::AddPanel(field, Lumora::UI::Palette::White, 20);
      auto* input = field->AddComponent<InputField>();
      Object* label = Lumora::UI::MakeBox(canvas, "nameLabel", {0.5f, 0.5f}, {0, 0}, {800, 100});
      auto* text = Lumora::UI::AddText(label, "", 60);
      auto* ok = Lumora::UI::MakeButton(canvas, "okButton", "OK", {0.5f, 0.5f}, {0, -200}, {300, 120},
                                        Lumora::UI::Palette::Grass);
      // The pointers are captured by value because these local variables are gone by the time the
      // button is pressed. The text is read at the press, so it is what was typed by then.
      ok->AddListener([input, text] { text->text = input->text; });
    });
  }
  // The file is named after the process and overwritten by each call. The unnamed stream closes at
  // the end of its statement, so the text is on disk before the runner opens it.
  int RunLines(const std::string& lines) {
    auto file = std::filesystem::temp_directory_path() / ("mm-scn-" + std::to_string(getpid()) + ".scenario");
    std::ofstream(file) << lines;
    return RunFile(file.string());
  }
  // Output is captured around the run alone, and the failure text is copied out because the runner
  // ends with this function. Without a stop flag the runner is given null.
  int RunFile(const std::string& path, const volatile std::sig_atomic_t* stop = nullptr) {
    ScenarioRunner runner(*game, offscreen);
    runner.SetStopFlag(stop);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int rc = runner.Run(path);
    out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    failure = runner.failure();
    return rc;
  }
  std::string out, err;
  std::unique_ptr<Game> game;
  sdl::OffscreenPresenter offscreen;
  std::string failure;
};

TEST_F(ScenarioRunnerTest, TypesPressesAndReadsTextLikeAChild) {
  game->engine().Advance(0.5);
  game->engine().LoadSceneAsync("Form");
  // Nothing advances the engine after the load was requested, so the scenario starts with
  // expect-scene before it touches the form.
  EXPECT_EQ(RunLines("expect-scene Form\ntype nameField Ada\npress okButton\nexpect-text nameLabel Ada\n"), 0)
      << failure;
}

TEST_F(ScenarioRunnerTest, ReportsTheFirstFailureWithWhatItSaw) {
  game->engine().Advance(0.5);
  game->engine().LoadSceneAsync("Form");
  EXPECT_EQ(RunLines("expect-scene Form\nexpect-text nameLabel Bob\npress okButton\n"), 1);
  EXPECT_NE(failure.find("nameLabel"), std::string::npos);
  // The label starts empty, and the message must quote that text as well as name the label.
  EXPECT_NE(failure.find("reads \"\""), std::string::npos);

  // Opened directly and not by a scenario line, so the next run starts with the dialog already
  // over the form's button.
  Lumora::UI::DialogOverlay::getInstance()->ShowDialog("Whoops!", "Try again.", true, "OK", false, "", "INFO");
  EXPECT_EQ(RunLines("expect-dialog Whoops!\npress okButton\n"), 1);
  EXPECT_NE(failure.find("covered by"), std::string::npos) << failure;  // the dialog's backdrop is on top

  EXPECT_EQ(RunLines("jump around\n"), 1);
  EXPECT_NE(failure.find("unknown command"), std::string::npos);
  EXPECT_EQ(RunLines("wait soon\n"), 1);
  EXPECT_NE(failure.find("bad argument"), std::string::npos);
}

// Covers arguments that number parsers often let through: inf and nan read as valid doubles, and
// "2s" reads as 2 if the rest is ignored. Files without a single command also fail, so an empty
// scenario cannot count as a pass.
TEST_F(ScenarioRunnerTest, ArgumentsAndFilesThatMakeNoSenseFail) {
  struct Case {
    const char* lines;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"wait inf\n", "is not a number of seconds from 0 to 3600"},
      {"wait nan\n", "is not a number of seconds"},
      {"wait -5\n", "is not a number of seconds"},
      {"wait 1e9\n", "is not a number of seconds"},
      {"wait 2s\n", "is not a number of seconds"},
      {"frames -3\n", "is not a whole number of frames"},
      {"frames 2.5\n", "is not a whole number of frames"},
      {"frames\n", "is not a whole number of frames"},
      {"", "no commands"},
      {"# only a comment\n\n   \n", "no commands"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // The engine's clock is compared before and after, since a refused line must not play any of
    // its time: "wait 1e9" has to fail at once.
    const double before = game->engine().time();
    EXPECT_EQ(RunLines(c.lines), 1);
    EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
    EXPECT_EQ(out.find("passed"), std::string::npos);
    EXPECT_LT(game->engine().time() - before, 0.5) << "nothing was played";
  }
  // A folder, or a file that is not there, is not a scenario.
  for (const std::string& path : {std::filesystem::temp_directory_path().string(), std::string("/no/such.scenario")}) {
    EXPECT_EQ(RunFile(path), 1) << path;
    EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
  }
}

TEST_F(ScenarioRunnerTest, TypingIntoAButtonFailsWithoutPressingIt) {
  game->engine().Advance(0.5);
  game->engine().LoadSceneAsync("Form");
  // Gives the form time to load, because the button is looked up by name and used without a null
  // check.
  game->engine().Advance(0.2);
  int presses = 0;
  game->engine().FindByName("okButton")->GetComponent<Button>()->AddListener([&] { ++presses; });
  EXPECT_EQ(RunLines("type okButton hello\n"), 1);
  EXPECT_NE(failure.find("not a text field"), std::string::npos) << failure;
  // Lets a press that was still waiting to be handled reach the listener before the count is read.
  game->engine().Advance(0.2);
  EXPECT_EQ(presses, 0);
}

// The text has six lines of comments, blanks and commands, and only "frames 2" and "wait 0.1"
// count, which gives 2.
TEST_F(ScenarioRunnerTest, ThePassLineCountsCommandsOnly) {
  EXPECT_EQ(RunLines("# warm up\n\nframes 2\n# then\nwait 0.1\n\n"), 0) << failure;
  EXPECT_NE(out.find("all 2 commands passed"), std::string::npos) << out;
}

TEST_F(ScenarioRunnerTest, AStopRequestEndsTheRunAsAFailure) {
  // This is the type that the language lets a signal handler write while the main code reads it.
  volatile std::sig_atomic_t stop = 0;
  auto file = std::filesystem::temp_directory_path() / ("mm-scn-stop-" + std::to_string(getpid()) + ".scenario");
  std::ofstream(file) << "frames 1\nwait 3600\n";
  // Set from inside the run, the way a signal arrives.
  struct Stopper : platform::System {
    volatile std::sig_atomic_t* stop;
    int frames = 0;
    void Input() override {
      // Raises the flag on the thirtieth frame after the system was added, by which time the
      // one-frame first command is over and the wait is under way.
      if (++frames == 30) *stop = SIGTERM;
    }
  };
  // The engine takes ownership of the system and hands back a pointer, through which the flag is
  // set before any frame can use it.
  game->engine().AddSystem(std::make_unique<Stopper>())->stop = &stop;
  const double before = game->engine().time();
  EXPECT_EQ(RunFile(file.string(), &stop), 1);
  EXPECT_NE(err.find(":2: stopped by a signal"), std::string::npos) << err;
  EXPECT_LT(game->engine().time() - before, 5.0) << "the hour-long wait did not run on";
  std::filesystem::remove(file);
}

}  // namespace
