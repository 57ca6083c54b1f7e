// Boots the whole game headless and looks at what it draws.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game.h"
#include "platform/log.h"
#include "platform/sdl/sdl_backend.h"
#include "service/player.h"
#include "shell/dialog_overlay.h"
#include "shell/ui_controller.h"

namespace {

using namespace Marblemoor;

// Boots the game headless, puts it into a chosen state, saves the painted frame as a PNG and reads
// single pixels back as colour values. Shot paints and saves, At loads the file again, and the
// tests compare the Pixel values against broad limits instead of exact colours. The pictures go to
// a screenshots folder under the build directory and are left there to be looked at.
struct Pixel {
  int r, g, b;
};

// Converting to RGBA32 fixes the byte order as red, green, blue, alpha on any machine. A row is
// pitch bytes long, which can be more than width times 4, so the offset uses the pitch. The caller
// must keep x and y inside the picture; a file that cannot be loaded gives -1 for each colour.
Pixel At(const std::string& png, int x, int y) {
  SDL_Surface* raw = IMG_Load(png.c_str());
  if (!raw) return {-1, -1, -1};
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  Pixel out{p[0], p[1], p[2]};
  SDL_FreeSurface(s);
  return out;
}

class ScreensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::sdl::InitSdl(true); }
  void SetUp() override {
    platform::Log::SetEcho(false);
    dir = std::filesystem::path(MM_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    GameSettings s;
    s.dataDir = (std::filesystem::temp_directory_path() / ("mm-screens-" + std::to_string(getpid()))).string();
    s.headless = true;
    s.memoryPrefs = true;
    s.seed = 3;
    game = std::make_unique<Game>(s);
    game->SetPresenter(&offscreen);
    game->Boot();
    game->engine().Advance(0.5);
  }
  void TearDown() override { game.reset(); }
  // Paints the interface as it stands, without advancing the engine, so a change made just before
  // the call is what gets drawn.
  std::string Shot(const std::string& name) {
    platform::DrawList frame;
    game->ui().Paint(frame);
    std::string path = (dir / name).string();
    EXPECT_TRUE(offscreen.SaveScreenshot(frame, path));
    return path;
  }
  std::filesystem::path dir;
  platform::sdl::OffscreenPresenter offscreen;
  std::unique_ptr<Game> game;
};

TEST_F(ScreensTest, DialogIsDrawnOverTheScreenWithADimmedBackdrop) {
  std::string before = Shot("landing-plain.png");
  auto* d = Lumora::UI::DialogOverlay::getInstance();
  ASSERT_NE(d, nullptr);
  d->ShowDialog("Switch Users?", "Do you want to switch users?", true, "YES", true, "NO", "INFO");
  std::string after = Shot("dialog-over-landing.png");
  // The same point near the left edge is read in both pictures, well away from the card, so the
  // backdrop is what makes the difference.
  Pixel cornerBefore = At(before, 20, 400), cornerAfter = At(after, 20, 400);
  EXPECT_LT(cornerAfter.r + cornerAfter.g + cornerAfter.b, cornerBefore.r + cornerBefore.g + cornerBefore.b);
  Pixel card = At(after, 960, 620);  // the card's cream face, between title and buttons
  EXPECT_GT(card.r, 230);
  EXPECT_GT(card.g, 230);
}

TEST_F(ScreensTest, LoadingScreenShowsItsLineAndBar) {
  auto* ui = Lumora::UI::UIController::getInstance();
  ui->ShowLoadingScreen("Getting the monsters together...");
  ui->remainingText->text = "Waiting for 3 pictures";
  ui->UpdateLoadingBar(0.6f);
  std::string path = Shot("loading.png");
  // The bar is taken as centred on x 960 and starting 440 to the left, at 520. This point is 100
  // further in, at 620, and the empty one is at 1360, so a fill of 0.6 ends between them. Heights
  // here count from the bottom while picture rows count from the top: 1080 - (540 - 190) gives row
  // 730.
  Pixel filled = At(path, 960 - 440 + 100, 1080 - (540 - 190));  // inside the filled part of the bar
  Pixel empty = At(path, 960 + 400, 1080 - (540 - 190));          // beyond the fill
  EXPECT_GT(filled.r, 200);
  EXPECT_LT(filled.b, 120);  // orange
  EXPECT_GT(empty.b, 200);   // white track
}

TEST_F(ScreensTest, TheSessionExpiredDialogReadsOverTheScreen) {
  Lumora::API::Player::SessionExpires();
  auto* d = Lumora::UI::DialogOverlay::getInstance();
  ASSERT_TRUE(d->isShowing());
  std::string path = Shot("session-expired.png");
  Pixel card = At(path, 960, 620);
  // The three colours must add up to more than 690 of a possible 765, which only a very light card
  // reaches.
  EXPECT_GT(card.r + card.g + card.b, 3 * 230);
  // Calls the handler directly instead of sending a tap, so this checks that the dialog closes and
  // not that its button can be hit.
  d->OnAffirmClicked();
  EXPECT_FALSE(d->isShowing());
}

}  // namespace
