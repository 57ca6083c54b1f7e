// The documents screen in the booted game: the built-in privacy and terms
// texts in their two sheets, with screenshots at the two window sizes.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_backend.h"
#include "shell/ui_controller.h"
#include "tests/store/shots.h"
#include "tests/store/store_fixture.h"

namespace {

class DocumentsScreenTest : public storetest::StoreFixture {
 protected:
  static void SetUpTestSuite() { platform::sdl::InitSdl(true); }
};

TEST_F(DocumentsScreenTest, ShowsThePrivacyAndTermsTexts) {
  Lumora::UI::UIController::getInstance()->switchView("Documents");
  for (int i = 0; i < 600 && !engine().FindByName("termsText"); ++i) Frames(1);
  Frames(30);
  platform::Object* privacy = engine().FindByName("privacyText");
  platform::Object* terms = engine().FindByName("termsText");
  ASSERT_NE(privacy, nullptr);
  ASSERT_NE(terms, nullptr);
  EXPECT_EQ(privacy->GetComponent<platform::Text>()->text.rfind("Marblemoor privacy", 0), 0u);
  EXPECT_EQ(terms->GetComponent<platform::Text>()->text.rfind("Marblemoor terms of use", 0), 0u);

  storetest::SaveShots(game->ui(), "documents");
}

}  // namespace
