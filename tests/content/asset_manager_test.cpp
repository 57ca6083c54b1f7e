// The asset manager: start steps, the monster collection and world rigs
// from the packaged bundles, the slot rule, bundles that are missing or
// broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "content_fixture.h"
#include "media_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using contenttest::ContentFixture;
using contenttest::FakeContentHost;
using Marblemoor::AssetManager;
using Marblemoor::MonsterCollection;
using platform::LogKind;

// Boots the content scene against a fake host; each test then drives the manager by stepping
// frames until its background loads are done.
class AssetManagerTest : public ContentFixture {
 protected:
  void BootDefault(const nlohmann::json& extra = nlohmann::json::object()) {
    nlohmann::json config{{"api", kHost}};
    // Keys in extra are added at the top level and replace equal ones, so a test passes only what
    // differs.
    config.update(extra);
    Boot(std::make_unique<FakeContentHost>(), config);
  }
  // False while there is no manager, so waiting on it cannot succeed too early.
  bool Idle() const { return Manager() && Manager()->loadsInFlight() == 0; }
};

TEST_F(AssetManagerTest, StartRegistersPreparesTheSlotsAndLoadsTheMonsterIcons) {
  int hookCalls = 0;
  size_t hookIcons = 0;
  // Set before booting, because the load that triggers it begins at start-up.
  AssetManager::monsterIconsLoaded = [&](const MonsterCollection& collection) {
    ++hookCalls;
    hookIcons = collection.monsterIcons.size();
  };
  BootDefault();
  AssetManager* manager = Manager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager, engine->FindByName("AssetManager")->GetComponent<AssetManager>());

  const auto texts = Texts();
  std::vector<std::string> steps;
  for (const auto& t : texts)
    if (t.rfind("AssetManager", 0) == 0) steps.push_back(t);
  EXPECT_EQ(steps, (std::vector<std::string>{"AssetManager.Start()", "AssetManager 1", "AssetManager 2",
                                             "AssetManager 3", "AssetManager 4"}));
  // One flag per world, 25 in all, with none loaded yet.
  EXPECT_EQ(manager->animationCollection.loaded, std::vector<bool>(25, false));
  EXPECT_EQ(manager->monsterCollection, nullptr);  // in the background

  ASSERT_TRUE(StepUntil([&] { return manager->monsterCollection != nullptr; }));
  const auto& icons = manager->monsterCollection->monsterIcons;
  ASSERT_EQ(icons.size(), 25u);
  for (size_t i = 0; i < icons.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(icons[i].Happy, nullptr);
    ASSERT_NE(icons[i].Neutral, nullptr);
    ASSERT_NE(icons[i].Sad, nullptr);
    // The longer side is 256, whatever the picture's proportions.
    EXPECT_EQ(std::max(icons[i].Happy->image->width, icons[i].Happy->image->height), 256);
  }
  EXPECT_EQ(icons[0].Happy->name, "ThemeArt/Monsters/ack/happy");
  EXPECT_EQ(icons[24].Sad->name, "ThemeArt/Monsters/zababa/sad");
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(hookIcons, 25u);
  EXPECT_EQ(CountKind(LogKind::Error) + CountKind(LogKind::Warning), 0);
}

TEST_F(AssetManagerTest, AWorldRigArrivesInItsSlot) {
  BootDefault();
  AssetManager* manager = Manager();
  EXPECT_EQ(manager->GetWorldAnims(2), nullptr);
  manager->LoadWorldAnimations(2);
  // Set inside the call, long before the rig arrives. The next two tests depend on this.
  EXPECT_EQ(AssetManager::worldCurrenltyLoading, 2);
  EXPECT_EQ(manager->GetWorldAnims(2), nullptr);  // not until the bundle has loaded
  ASSERT_TRUE(StepUntil([&] { return manager->GetWorldAnims(2) != nullptr; }));
  auto rig = manager->GetWorldAnims(2);
  EXPECT_EQ(rig->monsterName, "bood");
  ASSERT_NE(rig->monsterAnim, nullptr);
  for (const char* pose : {"neutral", "happy", "sad"}) {
    auto picture = rig->monsterAnim->Pose(pose);
    ASSERT_NE(picture, nullptr) << pose;
    EXPECT_EQ(picture->image->width, 512) << pose;
  }
  // An unknown pose gives null rather than some default picture.
  EXPECT_EQ(rig->monsterAnim->Pose("dancing"), nullptr);
  // Worlds count from 1 and slots from 0, so world 2 is slot 1.
  EXPECT_TRUE(manager->animationCollection.loaded[1]);
  EXPECT_EQ(std::count(manager->animationCollection.loaded.begin(), manager->animationCollection.loaded.end(), true),
            1);
  // Worlds 1, 3 and 25 have empty slots; 0, 26 and -1 have none. The caller gets null in both
  // cases.
  for (int world : {0, 1, 3, 25, 26, -1}) EXPECT_EQ(manager->GetWorldAnims(world), nullptr) << world;
}

TEST_F(AssetManagerTest, ASecondLoadBeforeTheFirstFinishesDecidesTheSlot) {
  BootDefault();
  AssetManager* manager = Manager();
  manager->LoadWorldAnimations(2);
  // Overwrites the loading world with 3 while the bundle of world 2 is still on its way. The slot
  // is chosen when a rig arrives, not when it is requested.
  manager->LoadWorldAnimations(3);
  ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  // Both rigs went to the slot of world 3, the one loading when they came.
  EXPECT_EQ(manager->GetWorldAnims(2), nullptr);
  auto rig = manager->GetWorldAnims(3);
  ASSERT_NE(rig, nullptr);
  // The order of arrival is not fixed, and the later rig replaces the earlier, so either name is
  // right.
  EXPECT_TRUE(rig->monsterName == "bood" || rig->monsterName == "caga") << rig->monsterName;
}

TEST_F(AssetManagerTest, MissingBundlesWriteOneLineAndStoreNothing) {
  BootDefault();
  // Lets the start-up load finish first, so that Idle() in the loop waits for the requested bundle
  // alone.
  ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  AssetManager* manager = Manager();
  for (int world : {0, -1, 26, 1000}) {
    SCOPED_TRACE(world);
    // Each world is counted separately, so exactly one error belongs to it.
    logLines.clear();
    manager->LoadWorldAnimations(world);
    ASSERT_TRUE(StepUntil([&] { return Idle(); }));
    EXPECT_EQ(Count("The asset bundle \"WorldAnims (" + std::to_string(world) +
                    ")\" cannot be loaded: there is no such bundle"),
              1);
    EXPECT_EQ(CountKind(LogKind::Error), 1);
  }
  EXPECT_EQ(std::count(manager->animationCollection.loaded.begin(), manager->animationCollection.loaded.end(), true),
            0);
}

TEST_F(AssetManagerTest, ARigArrivingWhileAWorldWithoutASlotLoadsIsDropped) {
  BootDefault();
  AssetManager* manager = Manager();
  manager->LoadWorldAnimations(5);
  // Makes 40 the loading world before the rig of world 5 arrives. That rig then finds no slot,
  // while world 40 has no bundle and brings no rig, hence a single warning.
  manager->LoadWorldAnimations(40);  // no such world
  ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  EXPECT_EQ(Mentions("arrived while world 40 was loading, which has no slot; it is dropped", LogKind::Warning), 1);
  EXPECT_EQ(manager->GetWorldAnims(5), nullptr);
}

TEST_F(AssetManagerTest, VersionsCanComeFromTheConfiguration) {
  BootDefault({{"assetVersions", {{"spriteVersion", 3}, {"audioVersion", 8}}}});
  EXPECT_EQ(AssetManager::GetSpriteVersion(), 3);
  EXPECT_EQ(AssetManager::GetAudioVersion(), 8);
}

TEST_F(AssetManagerTest, WithoutAManagerBothVersionsAreOne) {
  // Nothing is booted in this test, so the static getters have to answer without an instance.
  EXPECT_EQ(AssetManager::GetInstance(), nullptr);
  EXPECT_EQ(AssetManager::GetSpriteVersion(), 1);
  EXPECT_EQ(AssetManager::GetAudioVersion(), 1);
}

TEST_F(AssetManagerTest, DestroyedBeforeItsBundleArrivesNothingIsCalled) {
  int hookCalls = 0;
  AssetManager::monsterIconsLoaded = [&](const MonsterCollection&) { ++hookCalls; };
  BootDefault();
  // Destroyed right after booting, while the icons are still loading.
  engine->Destroy(engine->FindByName("AssetManager"));
  // Two seconds of frames give a late callback its chance to fire.
  Run(2);
  EXPECT_EQ(AssetManager::GetInstance(), nullptr);
  EXPECT_EQ(hookCalls, 0);
}

// Replaces the packaged assets with a small temporary folder, so each test writes exactly the
// bundles and pictures it needs.
class AssetBundleTest : public ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    dir.Write("Pics/a.png", mediatest::PatternPng(4, 2, 1));
    dir.Write("Pics/b.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50">)"
                            R"(<rect width="100" height="50" fill="#ff0000"/></svg>)");
    // Follows the base set-up so that this folder is the one in force, and precedes Boot so that
    // the manager loads from it.
    platform::Resources::SetRoots({dir.path().string()});
    Boot(std::make_unique<FakeContentHost>(), {{"api", kHost}});
    ASSERT_TRUE(StepUntil([&] { return Manager()->loadsInFlight() == 0; }));  // its own bundle is missing here
    logLines.clear();
  }
  // Turns the callback into a plain return value by stepping until it comes. A bundle that fails
  // still calls back, with null.
  std::shared_ptr<const Marblemoor::AssetBundle> Load(const std::string& name) {
    bool called = false;
    std::shared_ptr<const Marblemoor::AssetBundle> result;
    Marblemoor::LoadAssetBundleAsync(*Manager(), name, [&](std::shared_ptr<const Marblemoor::AssetBundle> b) {
      called = true;
      result = std::move(b);
    });
    EXPECT_FALSE(called);  // never inside the call
    EXPECT_TRUE(StepUntil([&] { return called; }));
    return result;
  }
  testsupport::TempDir dir;
};

TEST_F(AssetBundleTest, EveryPictureUnderContentsIsLoaded) {
  dir.Write("bundles/Test.json", R"({"pictureSize": 20, "extra": "Pics/a",
    "contents": {"one": "Pics/a", "list": ["Pics/b", {"again": "Pics/a"}], "n": 3}})");
  auto bundle = Load("Test");
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->name, "Test");
  // Nested lists and objects are searched too. "Pics/a" appears twice but is stored once, and the
  // number 3 is passed over, which leaves two.
  EXPECT_EQ(bundle->pictures.size(), 2u);
  ASSERT_NE(bundle->Picture("Pics/a"), nullptr);
  EXPECT_EQ(bundle->Picture("Pics/a")->image->width, 4);  // PNG keeps its size
  ASSERT_NE(bundle->Picture("Pics/b"), nullptr);
  EXPECT_EQ(bundle->Picture("Pics/b")->image->width, 20);  // SVG drawn at pictureSize
  // The 100 by 50 drawing is scaled so that its longer side is 20, and the height follows as 10.
  EXPECT_EQ(bundle->Picture("Pics/b")->image->height, 10);
  // Keys outside "contents" stay readable in the description.
  EXPECT_EQ(bundle->description.value("extra", ""), "Pics/a");
  EXPECT_EQ(CountKind(LogKind::Error) + CountKind(LogKind::Warning), 0);
}

TEST_F(AssetBundleTest, MissingPicturesAreLeftOutWithAWarningEach) {
  dir.Write("bundles/Gaps.json", R"({"contents": ["Pics/a", "Pics/none", "../outside"]})");
  auto bundle = Load("Gaps");
  // Gaps do not fail the bundle: it arrives with the pictures that were found.
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->pictures.size(), 1u);
  EXPECT_EQ(Count("The asset bundle \"Gaps\" names a missing picture: \"Pics/none\""), 1);
  // A path leading out of the folder is reported just like a file that does not exist.
  EXPECT_EQ(Count("The asset bundle \"Gaps\" names a missing picture: \"../outside\""), 1);
}

TEST_F(AssetBundleTest, BrokenDescriptionsGiveNothing) {
  // This text is cut off and does not parse, while the next is valid JSON but an array. Both get
  // the same message; a bundle without a file gets a different one.
  dir.Write("bundles/Broken.json", R"({"contents": [)");
  dir.Write("bundles/List.json", R"(["Pics/a"])");
  EXPECT_EQ(Load("Broken"), nullptr);
  EXPECT_EQ(Load("List"), nullptr);
  EXPECT_EQ(Load("Absent"), nullptr);
  EXPECT_EQ(Count("The asset bundle \"Broken\" cannot be loaded: its description is not a JSON object"), 1);
  EXPECT_EQ(Count("The asset bundle \"List\" cannot be loaded: its description is not a JSON object"), 1);
  EXPECT_EQ(Count("The asset bundle \"Absent\" cannot be loaded: there is no such bundle"), 1);
}

}  // namespace
