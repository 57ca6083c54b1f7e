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
      ok->AddListener([input, text] { text->text = input->text; });
    });
  }
  int RunLines(const std::string& lines) {
    auto file = std::filesystem::temp_directory_path() / ("mm-scn-" + std::to_string(getpid()) + ".scenario");
    std::ofstream(file) << lines;
    ScenarioRunner runner(*game, offscreen);
    int rc = runner.Run(file.string());
    failure = runner.failure();
    return rc;
  }
  std::unique_ptr<Game> game;
  sdl::OffscreenPresenter offscreen;
  std::string failure;
};

TEST_F(ScenarioRunnerTest, TypesPressesAndReadsTextLikeAChild) {
  game->engine().Advance(0.5);
  game->engine().LoadSceneAsync("Form");
  EXPECT_EQ(RunLines("expect-scene Form\ntype nameField Ada\npress okButton\nexpect-text nameLabel Ada\n"), 0)
      << failure;
}

TEST_F(ScenarioRunnerTest, ReportsTheFirstFailureWithWhatItSaw) {
  game->engine().Advance(0.5);
  game->engine().LoadSceneAsync("Form");
  EXPECT_EQ(RunLines("expect-scene Form\nexpect-text nameLabel Bob\npress okButton\n"), 1);
  EXPECT_NE(failure.find("nameLabel"), std::string::npos);
  EXPECT_NE(failure.find("reads \"\""), std::string::npos);

  Lumora::UI::DialogOverlay::getInstance()->ShowDialog("Whoops!", "Try again.", true, "OK", false, "", "INFO");
  EXPECT_EQ(RunLines("expect-dialog Whoops!\npress okButton\n"), 1);
  EXPECT_NE(failure.find("covered by"), std::string::npos) << failure;  // the dialog's backdrop is on top

  EXPECT_EQ(RunLines("jump around\n"), 1);
  EXPECT_NE(failure.find("unknown command"), std::string::npos);
  EXPECT_EQ(RunLines("wait soon\n"), 1);
  EXPECT_NE(failure.find("bad argument"), std::string::npos);
}

}  // namespace
