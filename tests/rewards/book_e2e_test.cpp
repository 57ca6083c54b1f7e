// A picture book read from the reference service: the store's book of world
// 1 opens on its first page, turns, and two pages are photographed at
// 1920 x 1080 and 1280 x 720 (build/screenshots/book-*.png).
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "book_viewer_fixture.h"
#include "platform/resources.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/support/reference_service.h"

namespace {

using platform::PdfViewer;

// Creates the folder when needed; one that already exists is no error.
std::string ShotPath(const std::string& name) {
  auto dir = std::filesystem::path(MM_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Runs the viewer against a real service process and draws with the SDL backend. Without the
// service's binary the tests are skipped, not failed.
class BookFromTheService : public rewardstest::BookViewerFixture {
 protected:
  static void SetUpTestSuite() {
    platform::sdl::InitSdl(true);
    const std::string andika = "/usr/share/fonts/truetype/andika/";
    // Points the names that the game uses for its fonts at files on this machine. The check for
    // "Font not found" at the end of the first test depends on these two aliases.
    platform::Resources::Alias("Fonts/Andika/AndikaNewBasicRegular", andika + "Andika-Regular.ttf");
    platform::Resources::Alias("Fonts/Andika/AndikaNewBasicBold", andika + "Andika-Bold.ttf");
  }
  void SetUp() override {
    if (testsupport::ReferenceService::BinaryPath().empty()) GTEST_SKIP() << "no service binary";
    // The service has to be up before Boot, which writes its root address into the scene's
    // configuration.
    ASSERT_TRUE(service.Start()) << service.error();
    Boot(service.root());
  }
  // Paints once and presents the same draw list at both sizes, so the two pictures cannot differ
  // in content. "book-world01-page1" gives that name with ".png" and with "-720.png".
  void Shoot(const std::string& name) {
    platform::DrawList frame;
    ui->Paint(frame);
    for (auto [w, h, suffix] : {std::tuple{1920, 1080, ""}, std::tuple{1280, 720, "-720"}}) {
      platform::sdl::OffscreenPresenter offscreen;
      offscreen.width = w;
      offscreen.height = h;
      EXPECT_TRUE(offscreen.SaveScreenshot(frame, ShotPath(name + suffix + ".png")));
    }
  }
  testsupport::ReferenceService service;
};

TEST_F(BookFromTheService, TheWorldOneBookOpensTurnsAndIsPhotographed) {
  platform::sdl::InstallTextMeasure();
  ShowBook("world01");
  // Settled is also true for a failed book, so a failure ends the wait early and the next line
  // prints the viewer's message.
  ASSERT_TRUE(StepUntil([&] { return Settled(); }));
  ASSERT_EQ(viewer()->state(), PdfViewer::State::Showing) << viewer()->message();
  EXPECT_EQ(viewer()->url(), service.root() + "/mmpdfs/books/world01.pdf");
  EXPECT_EQ(viewer()->pageCount(), 8);
  // The page fills the sheet's width or height, keeping the book's 16:10.
  const auto& image = *viewer()->pageImage()->sprite->image;
  // Image sizes are whole pixels, so the ratio can only come close to 1.6.
  EXPECT_NEAR(double(image.width) / image.height, 1.6, 0.01);
  Frame();
  Shoot("book-world01-page1");

  const platform::Vec2 page = CenterOf("Page");
  Drag({page.x + 250, page.y}, {page.x - 250, page.y});
  // The index moves at once, but the picture of the new page is made by the worker and has to be
  // waited for before it is photographed.
  ASSERT_TRUE(StepUntil([&] { return viewer()->pageShown(); }));
  EXPECT_EQ(viewer()->pageIndex(), 1);
  EXPECT_EQ(TextOf("PageNumber"), "2 / 8");
  Frame();
  Shoot("book-world01-page2");
  EXPECT_TRUE(exceptions.empty());
  for (const std::string& line : log) EXPECT_EQ(line.find("Font not found"), std::string::npos) << line;
}

TEST_F(BookFromTheService, ABookTheServiceDoesNotHaveSaysSo) {
  ShowBook("../game");
  ASSERT_TRUE(StepUntil([&] { return Settled(); }));
  // The slash in the name is sent as %2F, so the name stays a single path segment below books and
  // the request ends as an ordinary failed download.
  EXPECT_EQ(viewer()->url(), service.root() + "/mmpdfs/books/..%2Fgame.pdf");
  EXPECT_EQ(viewer()->message(), PdfViewer::kDownloadFailed);
}

}  // namespace
