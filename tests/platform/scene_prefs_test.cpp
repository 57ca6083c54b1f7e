/*
 * Exercises scene loading and unloading, template copies, stored preferences, resource lookup, the
 * usage log and transforms. The scene tests share a fixture with a base scene already loaded,
 * while the others build what they need. Loads and unloads asked for asynchronously take effect
 * only as the engine is stepped, so results are looked for after a Step. Tests that write files
 * use a temporary directory with the process id in its name and remove it at the end.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/usage.h"

using namespace platform;

namespace {

struct Marker : ComponentOf<Marker> {
  int value = 0;
  Ref<Object> child;
  // A copied handle still points at the template's child; the map swaps it for the matching object
  // in the copy.
  void OnCloned(const CloneMap& map) override { child = map.Remap(child); }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearRecent();
    // A build function is handed only the scene, so it reaches the engine through
    // Engine::Current().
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
  // Far more frames than the load needs, so the progress is held back by the missing permission
  // and not by lack of time.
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
  // Taken before the unload, so that it can be seen to read empty once the scene's objects are
  // gone.
  Ref<Marker> m = MakeRef(engine.FindFirstOfType<Marker>());
  auto a = engine.UnloadSceneAsync("Screen");
  // While the unload is pending, a second request returns the operation already under way. After
  // the step there is no such scene left, and the same request returns null.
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
  // The handle must lead to the copy's own face, not to the template's.
  EXPECT_EQ(cm->child.get(), copy->FindChild("face"));
  EXPECT_EQ(copy->position(), (Vec3{1, 2, 0}));
}

TEST(PrefsTest, WritesSurviveAProcessKilledRightAfterThem) {
  Log::SetEcho(false);
  auto dir = std::filesystem::temp_directory_path() / ("mm-prefs-" + std::to_string(getpid()));
  // A process id can come round again, so leftovers of an earlier run are cleared first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "prefs.sqlite").string();
  pid_t child = fork();
  if (child == 0) {
    auto p = OpenPreferences(file);
    p->SetString("unsentProgress", "7,12,True,3%|%");
    p->SetInt("musicState", 0);
    p->SetFloat("volume", 0.25f);
    // SIGKILL cannot be caught, so no destructor or flush runs. Whatever the parent reads back
    // must have left the process during the Set calls themselves.
    kill(getpid(), SIGKILL);  // no clean shutdown
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Makes sure the child died from a signal and did not leave by a normal exit, which would prove
  // nothing about a kill.
  ASSERT_TRUE(WIFSIGNALED(status));
  auto p = OpenPreferences(file);
  EXPECT_EQ(p->GetString("unsentProgress"), "7,12,True,3%|%");
  EXPECT_TRUE(p->HasKey("musicState"));
  // The default of 1 differs from the stored 0, so a lost key would show.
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
  // Directories cannot be created under /proc, so opening fails whatever rights the test runs
  // with.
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
  // Only the subdirectory is a root. The secret file next to it does exist, so the lookups below
  // fail because of where the path leads and not because nothing is there.
  Resources::SetRoots({(dir / "Feedback").string()});
  EXPECT_TRUE(Resources::Find("hello", ResourceKind::Audio));
  EXPECT_FALSE(Resources::Find("../secret", ResourceKind::Text));
  EXPECT_FALSE(Resources::Find((dir / "secret").string(), ResourceKind::Text));
  EXPECT_FALSE(Resources::Find("missing", ResourceKind::Audio));
  // The roots are shared by the whole process, so they are reset before the directory is removed.
  Resources::SetRoots({});
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {
TEST(UsageTest, EventsAreKeptInMemoryAndAppendedAsJsonLines) {
  auto dir = std::filesystem::temp_directory_path() / ("mm-usage-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  {
    Engine engine{EngineOptions{dir.string(), true, 1}};
    engine.usage().Send("title.play");
    engine.usage().Send("game.back", {{"world", 3}, {"stage", std::string("3-1")}, {"stars", int64_t{2}}});
    ASSERT_EQ(engine.usage().Recorded().size(), 2u);
    EXPECT_TRUE(engine.usage().Has("game.back"));
  }
  // The engine's scope has ended by now, so its log is read only after the engine has shut down.
  std::ifstream in(dir / "usage.jsonl");
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, R"({"event":"title.play","data":{}})");
  // The keys come out in alphabetical order, not in the order they were sent, and the exact
  // comparison relies on that.
  EXPECT_EQ(second, R"({"event":"game.back","data":{"stage":"3-1","stars":2,"world":3}})");
  std::filesystem::remove_all(dir);
}

TEST(TransformTest, ChildPositionsFollowTheParentAndCanBeSetInWorldSpace) {
  Engine engine{EngineOptions{}};
  engine.RegisterScene("S", [](Scene&) {});
  Scene* s = engine.LoadSceneNow("S");
  Object* parent = engine.CreateObjectIn(*s, "parent");
  Object* child = engine.CreateObject("child", parent);
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalScale({2, 2, 1});
  child->SetLocalPosition({1, 1, -5});
  // Parent position plus scale times local position: 10 + 2*1 = 12, 0 + 2*1 = 2, 0 + 1*(-5) = -5.
  EXPECT_EQ(child->position(), (Vec3{12, 2, -5}));
  child->SetPosition({0, 0, -2});
  // The same sum turned round: (0 - 10) / 2 = -5, 0 / 2 = 0, -2 / 1 = -2.
  EXPECT_EQ(child->localPosition(), (Vec3{-5, 0, -2}));
  EXPECT_EQ(parent->FindChild("child"), child);
  child->SetTag("Option");
  EXPECT_EQ(engine.FindAllWithTag("Option"), (std::vector<Object*>{child}));
  Object* other = engine.CreateObjectIn(*s, "other");
  // With true the world position is kept, so the local one has to be worked out again for the new
  // parent.
  child->SetParent(other, true);
  EXPECT_EQ(child->position(), (Vec3{0, 0, -2}));
  EXPECT_EQ(parent->childCount(), 0u);
}
}  // namespace
