#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"

using namespace platform;

namespace {

struct Marker : ComponentOf<Marker> {
  int value = 0;
  Ref<Object> child;
  void OnCloned(const CloneMap& map) override { child = map.Remap(child); }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearRecent();
    engine.RegisterScene("Base", [](Scene& s) { Engine::Current()->CreateObjectIn(s, "root"); });
    engine.RegisterScene("Screen", [](Scene& s) {
      Engine::Current()->CreateObjectIn(s, "screenRoot")->AddComponent<Marker>();
    });
    engine.LoadSceneNow("Base");
  }
  Engine engine{EngineOptions{}};
};

TEST_F(SceneTest, HeldActivationStopsAtNinetyPercentUntilAllowed) {
  auto op = engine.LoadSceneAsync("Screen", false);
  ASSERT_TRUE(op);
  for (int i = 0; i < 20; ++i) engine.Step(0.02);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(engine.sceneByName("Screen"), nullptr);
  op->SetAllowSceneActivation(true);
  engine.Step(0.02);
  EXPECT_TRUE(op->isDone());
  ASSERT_NE(engine.sceneByName("Screen"), nullptr);
  EXPECT_EQ(engine.LoadedSceneNames(), (std::vector<std::string>{"Base", "Screen"}));
}

TEST_F(SceneTest, UnloadTwiceIsTheSameOperationAndDestroysTheScene) {
  engine.LoadSceneNow("Screen");
  Ref<Marker> m = MakeRef(engine.FindFirstOfType<Marker>());
  auto a = engine.UnloadSceneAsync("Screen");
  auto b = engine.UnloadSceneAsync("Screen");
  EXPECT_EQ(a, b);
  engine.Step(0.02);
  EXPECT_FALSE(m);
  EXPECT_EQ(engine.UnloadSceneAsync("Screen"), nullptr);
  EXPECT_EQ(engine.LoadSceneAsync("Missing"), nullptr);
  EXPECT_TRUE(Log::Contains("Scene \"Missing\" cannot be loaded"));
}

TEST_F(SceneTest, SpawnCopiesTemplatesWithCloneNamesAndRemappedReferences) {
  Object* tmpl = engine.CreateTemplate("Card");
  auto* mk = tmpl->AddComponent<Marker>();
  Object* face = engine.CreateObject("face", tmpl);
  mk->child = face->SelfRef();
  mk->value = 1;
  EXPECT_EQ(engine.FindFirstOfType<Marker>(), nullptr);  // templates are not in any scene
  mk->value = 7;                                          // later copies take the current state
  Object* copy = engine.Spawn(*tmpl, Vec3{1, 2, 0});
  EXPECT_EQ(copy->name(), "Card(Clone)");
  EXPECT_EQ(copy->scene(), engine.activeScene());
  auto* cm = copy->GetComponent<Marker>();
  EXPECT_EQ(cm->value, 7);
  EXPECT_EQ(cm->child.get(), copy->FindChild("face"));
  EXPECT_EQ(copy->position(), (Vec3{1, 2, 0}));
}

TEST(PrefsTest, WritesSurviveAProcessKilledRightAfterThem) {
  Log::SetEcho(false);
  auto dir = std::filesystem::temp_directory_path() / ("mm-prefs-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "prefs.sqlite").string();
  pid_t child = fork();
  if (child == 0) {
    auto p = OpenPreferences(file);
    p->SetString("unsentProgress", "7,12,True,3%|%");
    p->SetInt("musicState", 0);
    p->SetFloat("volume", 0.25f);
    kill(getpid(), SIGKILL);  // no clean shutdown
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  auto p = OpenPreferences(file);
  EXPECT_EQ(p->GetString("unsentProgress"), "7,12,True,3%|%");
  EXPECT_TRUE(p->HasKey("musicState"));
  EXPECT_EQ(p->GetInt("musicState", 1), 0);
  EXPECT_FLOAT_EQ(p->GetFloat("volume"), 0.25f);
  // Kinds stay apart and missing keys read as defaults.
  EXPECT_EQ(p->GetInt("unsentProgress", -1), -1);
  EXPECT_EQ(p->GetString("nothing"), "");
  p->DeleteKey("musicState");
  EXPECT_FALSE(p->HasKey("musicState"));
  p->DeleteAll();
  EXPECT_FALSE(p->HasKey("unsentProgress"));
  std::filesystem::remove_all(dir);
}

TEST(PrefsTest, AStoreThatCannotOpenFallsBackToMemoryWithOneLine) {
  Log::SetEcho(false);
  Log::ClearRecent();
  auto p = OpenPreferences("/proc/marblemoor/cannot/prefs.sqlite");
  EXPECT_TRUE(Log::Contains("Cannot open the preference store"));
  p->SetString("a", "b");
  EXPECT_EQ(p->GetString("a"), "b");
}

TEST(ResourcesTest, PathsThatLeaveTheRootsFindNothing) {
  auto dir = std::filesystem::temp_directory_path() / ("mm-res-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "Feedback");
  { std::ofstream(dir / "Feedback" / "hello.wav") << "x"; }
  { std::ofstream(dir / "secret.txt") << "x"; }
  Resources::SetRoots({(dir / "Feedback").string()});
  EXPECT_TRUE(Resources::Find("hello", ResourceKind::Audio));
  EXPECT_FALSE(Resources::Find("../secret", ResourceKind::Text));
  EXPECT_FALSE(Resources::Find((dir / "secret").string(), ResourceKind::Text));
  EXPECT_FALSE(Resources::Find("missing", ResourceKind::Audio));
  Resources::SetRoots({});
  std::filesystem::remove_all(dir);
}

}  // namespace
