// Built-in documents on a page, and the screenshot key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/ui_system.h"
#include "rewards/links/load_document.h"
#include "rewards/links/screenshot.h"
#include "tests/support/temp_dir.h"

namespace {

using Marblemoor::LoadDocument;
using Marblemoor::Screenshot;

// Checks that a page puts its documents into its text fields in order, and that the K key saves an
// enlarged screenshot in a folder named for the screen's shape. The fixture builds an engine with
// one empty "UI" scene over a temporary data folder. Tests add components to that scene and call
// Step(), which is when the components act. The log echo, resource roots and screen size are
// static and outlive a test, so TearDown puts them back.
class DocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    platform::Resources::SetRoots({std::string(MM_SOURCE_DIR) + "/assets"});
    engine = std::make_unique<platform::Engine>(platform::EngineOptions{(dir / "data").string(), true, 1});
    engine->RegisterScene("UI", [](platform::Scene&) {});
    scene = engine->LoadSceneNow("UI");
  }
  void TearDown() override {
    engine.reset();
    platform::Resources::SetRoots({});
    platform::Device::SetScreenSize(1920, 1080);
    platform::Log::SetEcho(true);
  }
  // Makes a text field with no parent. The starting text lets a test tell a field that was written
  // from one left alone.
  platform::Text* Field(const std::string& text) {
    auto* t = platform::CreateUIObject(*engine, "field", nullptr)->AddComponent<platform::Text>();
    t->text = text;
    return t;
  }

  // Declared before the engine, so it is destroyed after it and the data folder outlasts its user.
  testsupport::TempDir dir;
  std::unique_ptr<platform::Engine> engine;
  platform::Scene* scene = nullptr;
};

TEST_F(DocumentsTest, ThreeDocumentsIntoTwoFieldsFillOnlyTheTwo) {
  auto* page = engine->CreateObjectIn(*scene, "page")->AddComponent<LoadDocument>();
  page->prefs.pushMeToHistory = false;
  page->documents = {{"a", "first"}, {"b", "second"}, {"c", "third"}};
  platform::Text* one = Field("");
  platform::Text* two = Field("");
  // Documents and fields are paired by position: "a" goes to the first field and "b" to the
  // second, while "c" has no field and is dropped.
  page->containers = {platform::MakeRef(one), platform::MakeRef(two)};
  engine->Step(1.0 / 60);
  EXPECT_EQ(one->text, "first");
  EXPECT_EQ(two->text, "second");
}

TEST_F(DocumentsTest, FewerDocumentsThanFieldsLeaveTheRestAlone) {
  auto* page = engine->CreateObjectIn(*scene, "page")->AddComponent<LoadDocument>();
  page->prefs.pushMeToHistory = false;
  page->documents = {{"a", "only"}};
  platform::Text* one = Field("");
  // Starts with text of its own, so a page that cleared its unused fields would be caught.
  platform::Text* two = Field("kept");
  page->containers = {platform::MakeRef(one), platform::MakeRef(two)};
  engine->Step(1.0 / 60);
  EXPECT_EQ(one->text, "only");
  EXPECT_EQ(two->text, "kept");
}

TEST_F(DocumentsTest, ThePrivacyAndTermsTextsAreBuiltIn) {
  for (const char* path : {LoadDocument::kPrivacy, LoadDocument::kTerms}) {
    const auto doc = LoadDocument::Load(path);
    EXPECT_EQ(doc.name, path);
    EXPECT_NE(doc.text.find("Marblemoor"), std::string::npos) << path;
    EXPECT_GT(doc.text.size(), 400u) << path;
  }
  // An unknown path gives an empty text, not a failure.
  EXPECT_EQ(LoadDocument::Load("Documents/none").text, "");
}

TEST(AspectTest, FoldersByAspectRatio) {
  // The cases sit on both sides of each border: 1.7 is 16x9 but 1.69 is 3x2, and 1.5 is 3x2 but
  // 1.49 is 4x3. A wider screen such as 2.2 still goes to 16x9.
  struct Case {
    float aspect;
    const char* folder;
  } cases[] = {{1.5f, "3x2"}, {1.6f, "3x2"}, {1.78f, "16x9"}, {1.7f, "16x9"}, {1.69f, "3x2"},
               {1.49f, "4x3"}, {4.f / 3, "4x3"}, {2.2f, "16x9"}};
  for (const auto& c : cases) EXPECT_EQ(Screenshot::AspectFolder(c.aspect), c.folder) << c.aspect;
}

TEST(AspectTest, FileNamesAreTheLocalDateAndTime) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so month 11 is written as 12. Single digits
  // are padded to two, which keeps the names in order of time when sorted.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 4;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(Screenshot::FileName(t), "2026-12-04_09-05-07.png");
}

// Records what it was asked to save, and writes a small file there.
class RecordingPresenter : public platform::Presenter {
 public:
  void Present(const platform::DrawList&) override {}
  // Passes a size of 0 by 0, so a screenshot saved without asking for a size fails the width and
  // height checks.
  bool SaveScreenshot(const platform::DrawList& l, const std::string& p) override { return SaveScreenshotAt(l, p, 0, 0); }
  bool SaveScreenshotAt(const platform::DrawList&, const std::string& p, int w, int h) override {
    path = p;
    width = w;
    height = h;
    std::ofstream(p) << "png";
    return true;
  }
  std::string path;
  int width = 0, height = 0;
};

TEST_F(DocumentsTest, TheKeyKSavesThreeTimesTheScreenInItsAspectFolder) {
  auto* ui = engine->AddSystem(std::make_unique<platform::UISystem>(*engine));
  RecordingPresenter presenter;
  ui->SetPresenter(&presenter);
  engine->CreateObjectIn(*scene, "Screenshot")->AddComponent<Screenshot>();
  platform::Device::SetScreenSize(1440, 960);  // 1.5
  // A step with no key pressed comes first, to show that the component saves nothing on its own.
  engine->Step(1.0 / 60);
  EXPECT_TRUE(presenter.path.empty()) << "nothing without the key";
  ui->input().Push({platform::InputEvent::Kind::KeyDown, {}, "k"});
  engine->Step(1.0 / 60);
  const std::filesystem::path folder = dir / "data" / "Screenshots" / "3x2";
  ASSERT_FALSE(presenter.path.empty());
  EXPECT_EQ(std::filesystem::path(presenter.path).parent_path(), folder);
  EXPECT_TRUE(std::regex_match(std::filesystem::path(presenter.path).filename().string(),
                               std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.png)")));
  // Three times the screen each way: 1440 becomes 4320 and 960 becomes 2880.
  EXPECT_EQ(presenter.width, 4320);
  EXPECT_EQ(presenter.height, 2880);
  EXPECT_TRUE(std::filesystem::exists(presenter.path));

  // The size changes while the component is running, so it has to be read at each key press. 1920
  // / 1080 is about 1.78, which moves the file to 16x9, and the width becomes 5760.
  platform::Device::SetScreenSize(1920, 1080);
  ui->input().Push({platform::InputEvent::Kind::KeyDown, {}, "k"});
  engine->Step(1.0 / 60);
  EXPECT_EQ(std::filesystem::path(presenter.path).parent_path(), dir / "data" / "Screenshots" / "16x9");
  EXPECT_EQ(presenter.width, 5760);
}

}  // namespace
