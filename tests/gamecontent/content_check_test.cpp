// The content check: the shipped content passes; a small valid fixture
// passes; each broken fixture is reported by name; the command prints a
// summary and exits non-zero on any fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "built_content.h"
#include "content_fixture.h"
#include "run_tool.h"
#include "server/content_check.h"

namespace {

namespace fs = std::filesystem;
using namespace gamecontent;

const fs::path kService = fs::path(MM_BINARY_DIR) / "marblemoor-service";

// Puts each fault on its own line, for use in failure messages and for substring searches. A
// report without faults gives an empty string.
std::string Faults(const server::ContentCheckReport& r) {
  std::string out;
  for (const auto& f : r.faults) out += f + "\n";
  return out;
}

TEST(ContentCheck, TheShippedContentPasses) {
  const auto report = server::CheckContent(kContent);
  EXPECT_TRUE(report.faults.empty()) << Faults(report);
  EXPECT_EQ(report.worlds, 25);
  // The placement count is exact, 96 in all, while the map stages and pictured words below have
  // only a floor, so content can grow there without touching this test.
  EXPECT_EQ(report.placementStages, 24 * 4);
  EXPECT_GE(report.mapStages, 25 * 6);
  EXPECT_GE(report.wordsWithPictures, 150);
  for (const char* kind : {"Letter", "Phoneme", "Grapheme", "Word", "HighFrequency", "StartPhoneme", "EndPhoneme",
                           "MiddlePhoneme", "StartGrapheme", "FillWord", "Sentence", "Rhyming"}) {
    // count() is asked first because at() throws on an absent key; a kind with no items then reads
    // as 0 and fails under its own name while the loop goes on to the other kinds.
    EXPECT_GT(report.itemsByKind.count(kind) ? report.itemsByKind.at(kind) : 0, 0) << kind;
  }
}

// Guards the parameterized cases below: they start from this same content, so a fault found here
// would also turn up in each of them. The word list is passed explicitly, as the fixture has its
// own.
TEST(ContentCheck, TheFixturePasses) {
  testsupport::TempDir dir;
  WriteContent(dir, ValidGame());
  const auto report = server::CheckContent(dir / "content", dir / "words");
  EXPECT_TRUE(report.faults.empty()) << Faults(report);
  EXPECT_EQ(report.mapStages, 8);
  // Several records carry the image, such as w.tap in level 1001 and again in the dictionary, but
  // they are all for the one word tap, so the count is 1.
  EXPECT_EQ(report.wordsWithPictures, 1);
}

// One way to spoil the valid fixture. breakIt may edit the JSON, the files on disk or both. The
// name becomes part of the GoogleTest name, so it must be unique and hold only letters, digits and
// underscores. The fault is a piece of the expected message, not necessarily the whole of it.
struct Broken {
  const char* name;
  std::function<void(json&, const testsupport::TempDir&)> breakIt;
  const char* fault;
};

class ContentCheckFinds : public testing::TestWithParam<Broken> {};

TEST_P(ContentCheckFinds, TheFaultByName) {
  testsupport::TempDir dir;
  json game = ValidGame();
  WriteContent(dir, game);
  // The order matters. The files are written first so that breakIt has something to remove or
  // overwrite, and game.json is written again afterwards so that edits to the JSON reach the disk.
  // A breakIt that wrote game.json itself would have its text replaced by that second write.
  GetParam().breakIt(game, dir);
  dir.Write("content/game.json", game.dump(1));
  const auto report = server::CheckContent(dir / "content", dir / "words");
  const std::string faults = Faults(report);
  // Only the named fault is looked for, so a change that also causes other faults still passes;
  // the full list is printed when the search fails.
  EXPECT_NE(faults.find(GetParam().fault), std::string::npos) << "faults:\n" << faults;
}

// Sets one field on the stage with the given number, adding the field if it is absent. When no
// stage matches, nothing changes and the case fails because its fault never appears.
void Rename(json& game, int stage, const std::string& key, json value) {
  for (json& s : game["stages"]) {
    if (s["stageId"] == stage) s[key] = value;
  }
}

// Each row makes a small change with a known result. Emptying the unlocks of stage 7 cuts off
// stage 8, which nothing else unlocks. Stage 6 is the sole Pair stage, so changing its game leaves
// the theme without one. Erasing page index 7 leaves seven of the eight pages. OneIdTwoRecords
// edits w.sat in level 1004 alone, so it differs from the dictionary's copy. The picture cut to 40
// bytes keeps the 8-byte signature and the 25-byte IHDR chunk, then stops inside IDAT.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ContentCheckFinds,
    testing::Values(
        Broken{"MissingPicture", [](json&, const testsupport::TempDir& d) { fs::remove(d / "content/sprites/tap.png"); },
               "sprites/tap.png is missing"},
        Broken{"PictureThatDoesNotDecode",
               [](json&, const testsupport::TempDir& d) { d.Write("content/sprites/tap.png", TinyPng().substr(0, 40)); },
               "sprites/tap.png does not decode"},
        Broken{"SoundThatDoesNotDecode",
               [](json&, const testsupport::TempDir& d) { d.Write("content/audio/word_sat.wav", "RIFF....WAVEjunk"); },
               "audio/word_sat.wav does not decode"},
        Broken{"GraphemesThatDoNotJoin",
               [](json& g, const testsupport::TempDir&) {
                 // The text stays tap while its graphemes now join to t, a, t. Both copies of
                 // w.tap, in level 1001 and in the dictionary, are changed alike, so they don't
                 // become two different records for one id.
                 EveryRecord(g, "w.tap", [](json& w) { w["graphemeOrdering"] = {"g.t", "g.a", "g.t"}; });
               },
               "the graphemes of 'tap' spell 'tat'"},
        Broken{"LettersThatDoNotJoin",
               [](json& g, const testsupport::TempDir&) {
                 // Two letters are left for a three-letter text, so they join to sa.
                 EveryRecord(g, "w.sat", [](json& w) { w["letterOrdering"] = {"l.s", "l.a"}; });
               },
               "the letters of 'sat' spell 'sa'"},
        Broken{"SoundsThatDoNotMatchTheGraphemes",
               [](json& g, const testsupport::TempDir&) {
                 // Only the last sound is wrong: the third grapheme is still g.t, whose own record
                 // names p.t, while the third phoneme is now p.s.
                 EveryRecord(g, "w.pat", [](json& w) { w["phonemeOrdering"] = {"p.p", "p.a", "p.s"}; });
               },
               "'pat': the grapheme g.t says p.t, not p.s"},
        Broken{"StageUnlockingAMissingStage", [](json& g, const testsupport::TempDir&) { Rename(g, 7, "unlocks", {"8", "9"}); },
               "unlocks stage 9, which world 1 does not have"},
        Broken{"UnreachableStage", [](json& g, const testsupport::TempDir&) { Rename(g, 7, "unlocks", json::array()); },
               "world 1 stage 8 cannot be reached from stage 1"},
        Broken{"RealWordAsNonsense",
               [](json& g, const testsupport::TempDir&) { EveryRecord(g, "w.sat", [](json& w) { w["isReal"] = false; }); },
               "'sat' is marked made-up (\"isReal\": false) but is an English word"},
        Broken{"NonsenseAsRealWord",
               [](json& g, const testsupport::TempDir&) { EveryRecord(g, "w.tas", [](json& w) { w["isReal"] = true; }); },
               "'tas' is a real word item but not an English word"},
        Broken{"GraphemeUsedBeforeItIsTaught",
               [](json& g, const testsupport::TempDir&) { g["curriculum"][0]["graphemes"] = {"g.s", "g.a", "g.t"}; },
               "world 1 stage 1 uses w.tap before g.p (in 'tap') is taught"},
        Broken{"WrongStartSound",
               [](json& g, const testsupport::TempDir&) { EveryRecord(g, "sp.tap", [](json& w) { w["phoneme"] = "p.s"; }); },
               "StartPhoneme item of 'tap' names p.s; the word has p.t"},
        Broken{"BuildWithoutOneOfItsTiles",
               [](json& g, const testsupport::TempDir&) { g["levels"]["1001"][0]["options"].erase(0); },
               "world 1 stage 1: 'tap' needs the tile l.p, which its options lack"},
        Broken{"SortingIntoTwoBins",
               [](json& g, const testsupport::TempDir&) { g["levels"]["1007"][0]["options"][1]["isAnswer"] = true; },
               "sp.tap belongs in 2 bins, not one"},
        Broken{"TrueOrFalseWithoutItsTruth",
               [](json& g, const testsupport::TempDir&) { g["levels"]["1003"][0]["options"][0].erase("isAnswer"); },
               "world 1 stage 3: sp.tap does not say whether its statement is true"},
        Broken{"FillAnswerNotOffered",
               [](json& g, const testsupport::TempDir&) { g["levels"]["1008"][0]["options"].erase(0); },
               "the answer g.a of fw.sat.2 is not among the stage's options"},
        Broken{"PictureAskedOfAWordWithout",
               [](json& g, const testsupport::TempDir&) { EveryRecord(g, "sp.tap", [](json& w) { w.erase("image"); }); },
               "world 1 stage 3 shows pictures of its questions, but sp.tap has none"},
        Broken{"ThemeWithoutOneGame", [](json& g, const testsupport::TempDir&) { Rename(g, 6, "gameType", "Segment"); },
               "no world of the theme 'water' has a Pair stage"},
        Broken{"WorldWithoutABook", [](json& g, const testsupport::TempDir&) { g["storeItems"] = json::array(); },
               "world 1 has no book in the store"},
        Broken{"BookFileMissing", [](json&, const testsupport::TempDir& d) { fs::remove(d / "content/books/world01.pdf"); },
               "the book book01: books/world01.pdf is missing"},
        Broken{"BookFileCutShort",
               [](json&, const testsupport::TempDir& d) { d.Write("content/books/world01.pdf", "%PDF-1.4\n1 0 obj <<"); },
               "books/world01.pdf is cut short"},
        Broken{"BookWordNotYetTaught",
               [](json& g, const testsupport::TempDir&) { g["bookTexts"][0]["pages"][3]["text"] = "Pat the cat."; },
               "the book world01 page 4 uses 'cat' before"},
        Broken{"BookOfSevenPages",
               [](json& g, const testsupport::TempDir&) { g["bookTexts"][0]["pages"].erase(7); },
               "the book world01 has 7 pages, not 8 to 12"},
        Broken{"OneIdTwoRecords",
               [](json& g, const testsupport::TempDir&) { g["levels"]["1004"][0]["text"] = "sap"; },
               "item w.sat has two different records"}),
    [](const testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

TEST(ContentCheckCommand, PrintsTheSummaryAndFailsOnAFault) {
  testsupport::TempDir dir;
  WriteContent(dir, ValidGame());
  // The same command line is run twice, so the two results differ only through the picture deleted
  // in between.
  const std::string base = Q(kService.string()) + " --check-content " + Q((dir / "content").string()) + " --words " +
                           Q((dir / "words").string());
  auto good = RunTool(base);
  EXPECT_EQ(good.status, 0) << good.out;
  // These figures follow from ValidGame: one world, eight stages, and no placement stages because
  // the world's placementStages array is empty.
  EXPECT_NE(good.out.find("1 worlds, 8 stages (8 on maps, 0 placement)"), std::string::npos) << good.out;
  EXPECT_NE(good.out.find("1 words with pictures"), std::string::npos) << good.out;
  EXPECT_NE(good.out.find("; 0 faults"), std::string::npos) << good.out;

  fs::remove(dir / "content/sprites/tap.png");
  auto bad = RunTool(base);
  EXPECT_EQ(bad.status, 1) << bad.out;
  EXPECT_NE(bad.out.find("fault: sprites/tap.png is missing"), std::string::npos) << bad.out;
  // Several records and every book page name this picture, yet its absence has to be reported
  // once. The line break in the searched text pins the singular form at the end of the line.
  EXPECT_NE(bad.out.find("; 1 fault\n"), std::string::npos) << bad.out;

  // Without a folder the command can't run a check at all, and status 2 keeps that apart from
  // status 1, which means faults were found.
  EXPECT_EQ(RunTool(Q(kService.string()) + " --check-content").status, 2);
}

TEST(ContentCheckCommand, ServiceRefusalsComeFirstAndWhole) {
  testsupport::TempDir dir;
  WriteContent(dir, ValidGame());
  // The worlds array is never closed, so parsing fails before there is a record to look at.
  dir.Write("content/game.json", "{\"version\": \"x\", \"worlds\": [");
  const auto report = server::CheckContent(dir / "content", dir / "words");
  // Exactly one fault shows that nothing else is reported on top of the parse failure. It is an
  // ASSERT because the next line reads faults[0].
  ASSERT_EQ(report.faults.size(), 1u);
  EXPECT_NE(report.faults[0].find("is not valid JSON"), std::string::npos) << report.faults[0];
}

}  // namespace
