/*
 * Checks the shared dialog panel and the overlay screen in a booted shell with the landing screen
 * loaded. Taps are sent as pointer events at a button's centre, so they test what lies on top as
 * well as the callbacks. Each ShowDialog() call replaces the texts, buttons and actions of the
 * same panel. The panel then stays up until HideDialog() or a button without its own action closes
 * it.
 */
#include "shell/overlay_screen.h"
#include "shell_fixture.h"

using namespace Lumora::UI;

namespace {

class DialogTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    Boot();
    // Gives the landing screen time to load, as the backdrop test looks it up by name.
    Run(0.5);
  }
  // Presses a button the way a finger would: down and up over its centre.
  void Tap(const platform::Ref<platform::Button>& b) {
    platform::Vec2 at = platform::RectTransform::Of(b->object())->CanvasRect().Center();
    ui->input().Push({platform::InputEvent::Kind::PointerDown, at, {}});
    engine->Step(0.02);
    ui->input().Push({platform::InputEvent::Kind::PointerUp, at, {}});
    engine->Step(0.02);
  }
};

TEST_F(DialogTest, ErrorStyleShowsOnlyDismissAndItHidesThePanel) {
  // Each button has a flag followed by its label. The affirm flag is false here, so its "YES" has
  // no effect and the button stays hidden. No action is given for dismiss, so pressing it just
  // hides the panel.
  Dialog()->ShowDialog("Error", "Error adding child to group.", false, "YES", true, "OK", "ERROR");
  EXPECT_FALSE(Dialog()->affirmButton->object().activeSelf());
  EXPECT_TRUE(Dialog()->dismissButton->object().activeSelf());
  EXPECT_EQ(Dialog()->dismissButton->Label()->text, "OK");
  EXPECT_EQ(Dialog()->icon->glyph, "ERROR");
  Tap(Dialog()->dismissButton);
  EXPECT_FALSE(Dialog()->isShowing());
}

TEST_F(DialogTest, WithNoButtonsOnlyCodeClosesIt) {
  Dialog()->ShowDialog("Unable to connect",
                       "An internet connection is required to play Marblemoor. We're trying to reconnect.", false, "",
                       false, "", "INFO");
  EXPECT_TRUE(Dialog()->isShowing());
  Run(1);
  EXPECT_TRUE(Dialog()->isShowing());
  Dialog()->HideDialog();
  EXPECT_FALSE(Dialog()->isShowing());
}

TEST_F(DialogTest, ASecondDialogReplacesTextsAndActions) {
  int first = 0, second = 0;
  Dialog()->ShowDialog("One", "first", true, "YES", false, "", "INFO", [&] { ++first; });
  // The second call must drop the first action and not add to it, so one press leaves the counts
  // at 0 and 1.
  Dialog()->ShowDialog("Two", "second", true, "TRY AGAIN", false, "", "WARNING", [&] { ++second; });
  EXPECT_EQ(Dialog()->titleText->text, "Two");
  EXPECT_EQ(Dialog()->affirmButton->Label()->text, "TRY AGAIN");
  Tap(Dialog()->affirmButton);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(Dialog()->isShowing());  // a given action closes nothing by itself
}

TEST_F(DialogTest, TheBackdropKeepsPressesFromTheScreenBelow) {
  int presses = 0;
  platform::Object* landing = engine->sceneByName("Landing")->root(0);
  auto* b = MakeButton(landing, "under", "X", {0.5f, 0.5f}, {0, 0}, {300, 300}, Palette::Blue);
  b->AddListener([&] { ++presses; });
  Dialog()->ShowDialog("Whoops!", "Try again.", true, "OK", false, "", "INFO");
  platform::Vec2 corner{100, 100};  // outside the card, over the backdrop
  ASSERT_NE(ui->HitTest(corner), nullptr);
  Dialog()->HideDialog();
  // This press proves that the button can be reached with the dialog hidden. Without it, the
  // unchanged count below could also come from a misplaced button.
  Tap(platform::MakeRef(b));
  EXPECT_EQ(presses, 1);
  Dialog()->ShowDialog("Whoops!", "Try again.", false, "", false, "", "INFO");
  Tap(platform::MakeRef(b));
  EXPECT_EQ(presses, 1);
}

TEST_F(DialogTest, BackpackPausesAndHideAllUnpausesAndClosesBoth) {
  bool paused = false;
  OverlayScreen::setGamePaused = [&](bool p) { paused = p; };
  OverlayScreen* o = OverlayScreen::instance.get();
  ASSERT_NE(o, nullptr);
  o->ShowInventory(true);
  EXPECT_TRUE(paused);
  EXPECT_TRUE(o->isOpen());
  o->ShowStore(true);
  // Opening the store closes the backpack, so the two do not show together.
  EXPECT_FALSE(o->inventoryOverlay->activeSelf());
  o->HideAll();
  EXPECT_FALSE(paused);
  EXPECT_FALSE(o->isOpen());
  // The static hook refers to the local `paused`, so it has to be cleared before the test returns.
  OverlayScreen::setGamePaused = nullptr;
}

}  // namespace
