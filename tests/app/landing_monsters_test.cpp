// The landing screen's monsters: drawn from the game's art, out of the way
// of every control.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/game.h"
#include "platform/log.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/ui.h"

namespace {

using namespace Marblemoor;
using platform::Object;
using platform::Rect;
using platform::RectTransform;

// Boots the game headless, finds the Landing scene and compares canvas rectangles to show that no
// monster lies over a control. The fixture keeps the scene pointer, RectOf turns an object's name
// into its rectangle, and Overlap compares two of them. The comparisons are strict, so rectangles
// that only share an edge do not overlap: one from x 0 to 100 and one starting at x 100 are apart.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

class LandingMonstersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::sdl::InitSdl(true); }
  void SetUp() override {
    platform::Log::SetEcho(false);
    GameSettings s;
    // The process id keeps test processes running at the same time out of each other's data
    // folder.
    s.dataDir = (std::filesystem::temp_directory_path() / ("mm-landing-" + std::to_string(getpid()))).string();
    s.headless = true;
    s.memoryPrefs = true;
    s.seed = 5;
    game = std::make_unique<Game>(s);
    game->Boot();
    // Runs the engine for half a second before the scene is looked up. If the lookup still finds
    // nothing, the fatal assertion below keeps the test body from running on a null pointer.
    game->engine().Advance(0.5);
    landing = game->engine().sceneByName("Landing");
    ASSERT_NE(landing, nullptr);
  }
  void TearDown() override { game.reset(); }
  // A missing name is recorded as a failure and answered with an empty rectangle, so the test
  // carries on and can report further names instead of crashing.
  Rect RectOf(const std::string& name) const {
    Object* o = landing->Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? RectTransform::Of(*o)->CanvasRect() : Rect{};
  }
  std::unique_ptr<Game> game;
  platform::Scene* landing = nullptr;
};

TEST_F(LandingMonstersTest, MonstersShowTheirHappyPicturesAndLeaveTheControlsFree) {
  const std::pair<const char*, const char*> monsters[] = {
      {"monsterLeft", "ack"}, {"monsterSmall", "yeep"}, {"monsterRight", "elp"}};
  for (const auto& [object, monster] : monsters) {
    Object* o = landing->Find(object);
    ASSERT_NE(o, nullptr) << object;
    auto* image = o->GetComponent<platform::Image>();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->sprite) << object;
    // The sprite's name carries both the monster and its mood: monsterLeft with "ack" must show
    // ThemeArt/Monsters/ack/happy.
    EXPECT_EQ(image->sprite->name, std::string("ThemeArt/Monsters/") + monster + "/happy");
    EXPECT_FALSE(image->raycastTarget) << object << " must not catch taps";
    Rect r = RectOf(object);
    // Only the left and right edges are held to the canvas; the vertical position is not checked
    // here.
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.w, platform::kCanvasWidth);
    for (const char* control : {"playButton", "teacherLoginButton", "privacyButton", "termsButton", "titleBanner",
                                "versionText"})
      EXPECT_FALSE(Overlap(r, RectOf(control))) << object << " covers " << control;
  }
}

}  // namespace
