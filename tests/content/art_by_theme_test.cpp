/*
 * Checks which picture or scenery template ArtByTheme returns for a theme, monster or world, and
 * what it logs when it has none. The fixture loads a scene that creates the single instance, then
 * empties the log, so each test counts only its own lines. Pictures are mostly identified by name,
 * which is the resource path they came from, and some tests replace or shorten the instance's
 * public arrays to reach the edges. The log, the resource roots and the instance are global, so
 * set-up and tear-down have to run in the order shown.
 */
#include "content/art_by_theme.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/backgrounds/theme_scenery.h"
#include "content/theme_art_setup.h"
#include "log_capture.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "platform/ui.h"

namespace {

using namespace Marblemoor;
using testing_support::LogCapture;

// Counts log lines of any level that are exactly this text.
int LinesExactly(const std::string& text) {
  // Reads the global log, which log.Clear() empties as well. Without a clear in between, counts
  // add up over a test, as in the expectations of 1 and then 2 below.
  int n = 0;
  for (const auto& entry : platform::Log::Recent())
    if (entry.text == text) ++n;
  return n;
}

// A missing picture becomes a readable marker, so a failed comparison prints it instead of
// dereferencing null.
std::string NameOf(const ArtSprite& p) { return p ? p->name : "<none>"; }

// The resource a scenery template names for one of its layers.
std::string LayerSource(const platform::Object& t, const std::string& layer) {
  // Reads the paths recorded on the object, not drawn pictures, so it also works on a template
  // that has drawn nothing. The two markers tell a missing component from a missing layer.
  auto* source = t.GetComponent<SceneryLayers>();
  if (!source) return "<no layers>";
  for (auto& [name, path] : source->layers)
    if (name == layer) return path;
  return "<none>";
}

// Gives each test a fresh engine whose only scene holds the theme art.
class ArtByThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::SetRoots({std::string(MM_BINARY_DIR) + "/assets"});
    engine = std::make_unique<platform::Engine>(platform::EngineOptions{"", true, 7});
    engine->RegisterScene("UI", [](platform::Scene& s) { AddThemeArtToBaseScene(s); });
    engine->LoadSceneNow("UI");
    art = ArtByTheme::getInstance();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use art without
    // checking it.
    ASSERT_NE(art, nullptr);
    // Drops whatever loading the scene logged, so Problems() starts from 0.
    log.Clear();
  }
  void TearDown() override {
    // The engine goes while its resource roots are still set; only then are the global roots
    // emptied for the next test.
    engine.reset();
    platform::Resources::SetRoots({});
  }

  LogCapture log;
  std::unique_ptr<platform::Engine> engine;
  // Borrowed: the object belongs to the engine's scene and dies with it.
  ArtByTheme* art = nullptr;
};

TEST(ArtIndexTest, ThemeNamesMatchExactly) {
  // The index is also the position in the per-theme arrays, so this order must match theirs. Other
  // case, surrounding spaces and longer words all give -1; nothing is trimmed or folded.
  const std::vector<std::pair<std::string, int>> cases = {
      {"water", 0}, {"cave", 1},  {"forest", 2}, {"moor", 3},   {"sky", 4},  {"winter", 5},
      {"Sky", -1},  {"SKY", -1},  {"", -1},      {" sky", -1},  {"sky ", -1}, {"lava", -1},
      {"waters", -1}, {"Water", -1}};
  for (const auto& [name, index] : cases) EXPECT_EQ(ArtByTheme::GetIndexByTheme(name), index) << name;
}

TEST(ArtIndexTest, MonsterNamesInAnyCaseInAlphabeticalOrder) {
  const std::vector<std::string> names = {"ack",  "bood", "caga",   "dindow", "elp",  "frug",   "grimp",
                                          "hender", "ippa", "jig",  "ko",     "laz",  "marf",   "nim",
                                          "obb",  "pesh", "quamp",  "rikken", "thup", "urg",    "vorp",
                                          "wibbin", "xar", "yeep",  "zababa"};
  // The expected index is simply the position in the list above, so a name inserted in the middle
  // shifts every later one.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(ArtByTheme::GetIndexByMonster(names[i]), int(i)) << names[i];
  EXPECT_EQ(ArtByTheme::GetIndexByMonster("Marf"), 12);
  EXPECT_EQ(ArtByTheme::GetIndexByMonster("ZaBaBa"), 24);
  EXPECT_EQ(ArtByTheme::GetIndexByMonster("ACK"), 0);
  // Case is the only freedom: a leading space, an extra letter or a mere first letter is still
  // unknown.
  for (const char* unknown : {"", "marff", " marf", "sam", "m"}) EXPECT_EQ(ArtByTheme::GetIndexByMonster(unknown), -1) << unknown;
}

// One row per lookup that depends on the theme: a label for failure messages, the call itself, and
// the folder to which the theme name is added to form the expected path.
struct ThemeLookup {
  const char* name;
  // Wrapping each call gives the different member functions one type. The instance is passed as
  // const, so a lookup has to be a const method.
  std::function<ArtSprite(const ArtByTheme&, const std::string&)> get;
  std::string folder;
};

TEST_F(ArtByThemeTest, ThemeLookupsGiveTheEntryOfTheThemeIndex) {
  const std::vector<ThemeLookup> lookups = {
      {"GetBackgroundByTheme", [](auto& a, auto& t) { return a.GetBackgroundByTheme(t); }, "ThemeArt/Backgrounds/"},
      {"GetStageSelectBackdropsByTheme", [](auto& a, auto& t) { return a.GetStageSelectBackdropsByTheme(t); },
       "ThemeArt/StageBackdrops/"},
      {"GetMatchingArtByTheme", [](auto& a, auto& t) { return a.GetMatchingArtByTheme(t); },
       "ThemeArt/Options/Matching/"},
      {"GetPairingArt", [](auto& a, auto& t) { return a.GetPairingArt(t); }, "ThemeArt/Options/Pairing/"},
      {"GetFillingIcon", [](auto& a, auto& t) { return a.GetFillingIcon(t); }, "ThemeArt/Icons/Fill/"},
      {"GetMatchingGameIcon", [](auto& a, auto& t) { return a.GetMatchingGameIcon(t); }, "ThemeArt/Icons/Match/"},
      {"GetPairingGameIcon", [](auto& a, auto& t) { return a.GetPairingGameIcon(t); }, "ThemeArt/Icons/Pair/"},
      {"GetTrueOrFalseIcon", [](auto& a, auto& t) { return a.GetTrueOrFalseIcon(t); },
       "ThemeArt/Icons/TrueOrFalse/"},
  };
  for (const auto& lookup : lookups) {
    for (auto theme : kThemeNames) {
      ArtSprite p = lookup.get(*art, std::string(theme));
      ASSERT_TRUE(p) << lookup.name << " " << theme;
      // For example, GetPairingArt with "cave" must give "ThemeArt/Options/Pairing/cave". A
      // picture filed at the wrong index shows up here as the wrong name.
      EXPECT_EQ(p->name, lookup.folder + std::string(theme)) << lookup.name;
      EXPECT_GT(p->rect.w, 0);
    }
    // Checked before the bad names, which log on purpose.
    EXPECT_EQ(log.Problems(), 0) << lookup.name;
    for (const char* bad : {"Sky", "lava", ""}) {
      // Cleared for each name, so the two counts of 1 below together mean that the refusal is the
      // only problem logged.
      log.Clear();
      EXPECT_FALSE(lookup.get(*art, bad)) << lookup.name << " " << bad;
      EXPECT_EQ(LinesExactly("Invalid theme"), 1) << lookup.name << " " << bad;
      EXPECT_EQ(log.Problems(), 1);
    }
    // Removes the line from the last bad name, which would otherwise fail the next lookup's check
    // for 0 problems.
    log.Clear();
  }
}

TEST_F(ArtByThemeTest, ThemeNamesAreCaseSensitive) {
  ArtSprite sky = art->GetMatchingGameIcon("sky");
  ASSERT_TRUE(sky);
  // "sky" has index 4. Comparing the pointers shows that the lookup hands out the array entry's
  // own sprite, not an equal copy.
  EXPECT_EQ(sky, art->allStageIconsMatching[4].Get());
  EXPECT_EQ(log.Problems(), 0);
  EXPECT_FALSE(art->GetMatchingGameIcon("Sky"));
  EXPECT_EQ(LinesExactly("Invalid theme"), 1);
}

TEST_F(ArtByThemeTest, MonsterNamesAreNotCaseSensitive) {
  ArtSprite marf = art->GetCollectionIcon("Marf");
  ASSERT_TRUE(marf);
  // "marf" has index 12, the thirteenth name counted from 0.
  EXPECT_EQ(marf, art->allStageIconsCollection[12].Get());
  EXPECT_EQ(marf->name, "ThemeArt/Icons/Collect/marf");
  EXPECT_EQ(art->GetCollectionIcon("MARF"), marf);
  ArtSprite happy = art->GetMonsterHappyByName("ZABABA");
  ASSERT_TRUE(happy);
  EXPECT_EQ(happy->name, "ThemeArt/Monsters/zababa/happy");
  EXPECT_EQ(NameOf(art->GetMonsterHappyByName("ack")), "ThemeArt/Monsters/ack/happy");
  EXPECT_EQ(log.Problems(), 0);
}

TEST_F(ArtByThemeTest, EveryMonsterHasItsHappyPictureAndCollectionIcon) {
  for (auto monster : kMonsterNames) {
    EXPECT_EQ(NameOf(art->GetMonsterHappyByName(monster)), "ThemeArt/Monsters/" + std::string(monster) + "/happy");
    EXPECT_EQ(NameOf(art->GetCollectionIcon(monster)), "ThemeArt/Icons/Collect/" + std::string(monster));
  }
  EXPECT_EQ(log.Problems(), 0);
}

TEST_F(ArtByThemeTest, UnknownMonstersLogTheLowerCasedName) {
  EXPECT_FALSE(art->GetCollectionIcon("Blorp"));
  // The name is folded to lower case before the search, so the message shows "blorp" rather than
  // what the caller passed.
  EXPECT_EQ(LinesExactly("No condition in ArtByTheme.GetCollectionIcon() for monster: blorp"), 1);
  EXPECT_FALSE(art->GetMonsterHappyByName("GLOOP"));
  EXPECT_EQ(LinesExactly("No condition in ArtByTheme.GetMonsterHappyByName() for gloop"), 1);
  EXPECT_FALSE(art->GetMonsterHappyByName(""));
  // An empty name is refused like any unknown one, and the message then ends in the space after
  // "for".
  EXPECT_EQ(LinesExactly("No condition in ArtByTheme.GetMonsterHappyByName() for "), 1);
  // One problem for each of the three failed lookups, and none besides.
  EXPECT_EQ(log.Problems(), 3);
}

TEST_F(ArtByThemeTest, ThemeFreeLookupsIgnoreTheTheme) {
  // Names that other lookups refuse are included: here they must neither change the picture nor
  // log "Invalid theme".
  for (const char* theme : {"water", "sky", "winter", "Sky", "lava", ""}) {
    EXPECT_EQ(NameOf(art->GetBuildingIcon(theme)), "ThemeArt/Icons/Build") << theme;
    EXPECT_EQ(NameOf(art->GetBubblePopIcon(theme)), "ThemeArt/Icons/Identify") << theme;
    EXPECT_EQ(NameOf(art->GetSortingGameIcon(theme)), "ThemeArt/Icons/Sorting") << theme;
    EXPECT_EQ(NameOf(art->GetBuildingArtByTheme(theme)), "ThemeArt/Options/Building/tile") << theme;
  }
  EXPECT_EQ(log.Problems(), 0);
}

TEST_F(ArtByThemeTest, BuildingIconIsEntryFourWhateverTheTheme) {
  ArtArray icons;
  for (int i = 0; i < 6; ++i) {
    auto s = std::make_shared<platform::Sprite>();
    s->name = "icon" + std::to_string(i);
    icons.push_back(ArtPicture::FromSprite(s));
  }
  art->allStageIconsBuilding = icons;
  for (const char* theme : {"water", "cave", "winter", "lava"}) EXPECT_EQ(NameOf(art->GetBuildingIcon(theme)), "icon4");
  // Fewer than five entries: nothing, and a line that says why.
  art->allStageIconsBuilding.resize(4);
  EXPECT_FALSE(art->GetBuildingIcon("water"));
  EXPECT_EQ(log.ProblemsMentioning("allStageIconsBuilding"), 1);
}

TEST_F(ArtByThemeTest, ThemeBeyondAShortArrayIsAnInvalidTheme) {
  // "moor" has index 3 and is now the last entry; "sky" has index 4 and falls just outside. A
  // valid name is therefore not enough: the index is also checked against the array's real length.
  art->allStageIconsMatching.resize(4);  // water .. moor
  EXPECT_TRUE(art->GetMatchingGameIcon("moor"));
  EXPECT_FALSE(art->GetMatchingGameIcon("sky"));
  EXPECT_EQ(LinesExactly("Invalid theme"), 1);
  art->allBackgrounds.clear();
  EXPECT_FALSE(art->GetBackgroundByTheme("water"));
  // The log was not cleared, so this is the earlier refusal plus the one from the empty array.
  EXPECT_EQ(LinesExactly("Invalid theme"), 2);
}

TEST_F(ArtByThemeTest, WorldSceneryTemplatesForWorldsOneToTwentyFive) {
  for (int world = 1; world <= 25; ++world) {
    platform::Object* t = art->GetWorldBackgroundsByWorld(world);
    ASSERT_NE(t, nullptr) << world;
    EXPECT_TRUE(t->isTemplate());
    char expected[64];
    // The number is padded to two digits: world 7 becomes world07.
    std::snprintf(expected, sizeof expected, "ThemeArt/WorldScenery/world%02d", world);
    // The world's props nearest, over the hills and clouds of the theme its
    // props are drawn for (world n: theme (n - 1) mod 6).
    EXPECT_EQ(LayerSource(*t, kNearLayer), expected);
    // Worlds count from 1 and themes from 0. World 6 gives 5 mod 6 = 5, winter, and world 7 gives
    // 6 mod 6 = 0, water again.
    const std::string theme(kThemeNames[static_cast<size_t>(world - 1) % 6]);
    EXPECT_EQ(LayerSource(*t, kHillsLayer), "ThemeArt/Scenery/" + theme + "/hills");
    EXPECT_EQ(LayerSource(*t, kDriftLayer), "ThemeArt/Scenery/" + theme + "/drift");
    // Nothing is drawn until the template is spawned.
    EXPECT_TRUE(t->GetComponent<LayeredImage>()->material.layers.empty());
  }
  EXPECT_EQ(log.Problems(), 0);
  // Both neighbours of the valid range are tried, along with a negative and a far larger number.
  for (int world : {26, 0, -1, 100}) {
    log.Clear();
    EXPECT_EQ(art->GetWorldBackgroundsByWorld(world), nullptr) << world;
    EXPECT_EQ(LinesExactly("Invalid world"), 1) << world;
  }
}

TEST_F(ArtByThemeTest, SpawnedSceneryShowsItsPicture) {
  platform::Object* t = art->GetWorldBackgroundsByWorld(26);
  EXPECT_EQ(t, nullptr);
  t = art->GetWorldBackgroundsByWorld(7);
  ASSERT_NE(t, nullptr);
  // Spawning is what fills the layers: the copy gets its pictures from the paths recorded on the
  // template.
  platform::Object* copy = engine->Spawn(*t);
  auto* image = copy->GetComponent<LayeredImage>();
  ASSERT_NE(image, nullptr);
  // Painted far to near: clouds, hills, the world's props.
  ASSERT_EQ(image->material.layers.size(), 3u);
  EXPECT_EQ(image->material.layers[0].name, kDriftLayer);
  EXPECT_EQ(image->material.layers[2].name, kNearLayer);
  const ArtSprite props = image->material.layers[2].sprite;
  ASSERT_TRUE(props);
  EXPECT_EQ(props->name, "ThemeArt/WorldScenery/world07");
  EXPECT_EQ(props->rect.w, 1920);
  EXPECT_EQ(props->rect.h, 1080);
  EXPECT_EQ(NameOf(image->material.layers[1].sprite), "ThemeArt/Scenery/water/hills");
  // The copy's parallax drives the copy's layers.
  auto* parallax = copy->GetComponent<Parallax>();
  ASSERT_NE(parallax, nullptr);
  // Compares addresses: a parallax still pointing at the template's material would move nothing on
  // screen.
  EXPECT_EQ(parallax->Material(), &image->material);
  // The template itself stays empty for the next spawn.
  EXPECT_TRUE(t->GetComponent<LayeredImage>()->material.layers.empty());
}

TEST_F(ArtByThemeTest, CollectionTreatsByWorld) {
  EXPECT_EQ(NameOf(art->GetCollectionArtByWorld(1)), "ThemeArt/Options/Collection/world01");
  EXPECT_EQ(NameOf(art->GetCollectionArtByWorld(25)), "ThemeArt/Options/Collection/world25");
  EXPECT_EQ(log.Problems(), 0);
  // Outside the array: refused, not read past its end.
  EXPECT_FALSE(art->GetCollectionArtByWorld(26));
  EXPECT_FALSE(art->GetCollectionArtByWorld(0));
  // Two refusals since the last clear, as the valid worlds above logged nothing.
  EXPECT_EQ(LinesExactly("Invalid world"), 2);
}

TEST_F(ArtByThemeTest, MissingArtGivesNoPictureAndOneLogLine) {
  // Entry 2 is the one for "forest"; its resource does not exist.
  art->allStageIconsFilling[2] = ArtPicture::FromResource("ThemeArt/Icons/Fill/forest-missing-for-test", 256);
  EXPECT_FALSE(art->GetFillingIcon("forest"));
  EXPECT_FALSE(art->GetFillingIcon("forest"));
  EXPECT_FALSE(art->GetFillingIcon("forest"));
  // Three failed lookups but one line, so the failure is remembered and not reported again.
  EXPECT_EQ(log.Problems(), 1);
  EXPECT_EQ(log.ProblemsMentioning("ThemeArt/Icons/Fill/forest-missing-for-test"), 1);
  // The other themes are untouched.
  EXPECT_TRUE(art->GetFillingIcon("moor"));
}

TEST_F(ArtByThemeTest, PicturesAreDrawnOnceAndShared) {
  ArtSprite a = art->GetBackgroundByTheme("cave");
  ArtSprite b = art->GetBackgroundByTheme("cave");
  ASSERT_TRUE(a);
  // Equal pointers mean that the second call returned the same sprite instead of drawing another.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->rect.w, 1920);
  EXPECT_EQ(a->rect.h, 1080);
  ArtSprite icon = art->GetTrueOrFalseIcon("winter");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->rect.w, 256);
}

TEST_F(ArtByThemeTest, OneInstanceAndItsTemplatesGoWithIt) {
  EXPECT_EQ(engine->FindAllOfType<ArtByTheme>().size(), 1u);
  platform::Object* holder = &art->object();
  EXPECT_EQ(holder->name(), "ArtByTheme");
  // A second copy destroys itself; the first stays registered.
  engine->RegisterScene("Other", [](platform::Scene& s) { AddThemeArtToBaseScene(s); });
  engine->LoadSceneNow("Other");
  // Gives the second copy a frame in which to go.
  engine->Step(1.0 / 60);
  EXPECT_EQ(ArtByTheme::getInstance(), art);
  EXPECT_EQ(engine->FindAllOfType<ArtByTheme>().size(), 1u);
  // The surviving instance still has its templates after the duplicate has been removed.
  EXPECT_EQ(LayerSource(*art->GetWorldBackgroundsByWorld(3), kNearLayer), "ThemeArt/WorldScenery/world03");

  // This reference does not keep the template alive; it tests false once the object is gone.
  platform::Ref<platform::Object> scenery = art->GetWorldBackgroundsByWorld(3)->SelfRef();
  engine->Destroy(holder);
  // The destruction has taken effect after this step, and from here on art must not be used.
  engine->Step(1.0 / 60);
  EXPECT_EQ(ArtByTheme::getInstance(), nullptr);
  EXPECT_FALSE(scenery);
}

}  // namespace
