// The content generator: the curriculum document is current, bad table
// rows stop it with file, line and reason, unchanged media are kept, and
// letter sounds are the sounds themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "built_content.h"
#include "run_tool.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using gamecontent::Q;
using gamecontent::RunTool;

// The shipped tables. Tests that break a row edit a temporary copy of this folder, while the
// curriculum and media tests read it in place.
const fs::path kTables = fs::path(MM_SOURCE_DIR) / "server" / "content";
const fs::path kTool = fs::path(MM_BINARY_DIR) / "asset-work" / "mmcontent";
using gamecontent::kContent;
using gamecontent::ReadAll;

TEST(CurriculumDoc, MatchesTheTables) {
  // RunTool joins stderr to stdout, so a stray warning from the generator would also break the
  // exact comparison below, even with exit status 0.
  auto r = RunTool(Q(kTool.string()) + " --tables " + Q(kTables.string()) + " --curriculum");
  ASSERT_EQ(r.status, 0) << r.out;
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole documents; the message
  // names the command that refreshes the file instead.
  EXPECT_TRUE(r.out == ReadAll(fs::path(MM_SOURCE_DIR) / "docs" / "curriculum.md"))
      << "docs/curriculum.md is stale; run: build/asset-work/mmcontent --tables server/content --curriculum > "
         "docs/curriculum.md";
  // A person can read what each world teaches, with words and sentences.
  EXPECT_NE(r.out.find("## World 1: First sounds: s a t p"), std::string::npos);
  EXPECT_NE(r.out.find("The cat sat on the mat."), std::string::npos);
}

// One edit to one table and the complaint it must cause. The find text may be just part of a line,
// but it must match the table byte for byte, tabs included, and its first occurrence is the one
// replaced.
struct BadRow {
  const char* file;
  const char* find;     // a line of the shipped table
  const char* replace;  // what it becomes
  const char* message;  // what the generator must say
};

class GeneratorRefuses : public testing::TestWithParam<BadRow> {};

// Each row runs as its own test on a fresh copy of the tables, so exactly one thing is wrong at a
// time and edits never add up.
TEST_P(GeneratorRefuses, NamesFileLineAndReason) {
  const BadRow& bad = GetParam();
  testsupport::TempDir dir;
  for (const auto& e : fs::directory_iterator(kTables)) fs::copy(e.path(), dir.path() / e.path().filename());
  std::string text = ReadAll(dir / bad.file);
  const auto at = text.find(bad.find);
  // Fails when a shipped row has been reworded, which means the BadRow needs the new text.
  ASSERT_NE(at, std::string::npos) << bad.find;
  text.replace(at, std::string(bad.find).size(), bad.replace);
  dir.Write(bad.file, text);
  const int line = static_cast<int>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
  // Output and work folders lie inside the temporary directory, so a run that gets past the bad
  // row cannot touch the built content.
  auto r = RunTool(Q(kTool.string()) + " --tables " + Q(dir.path().string()) + " --out " + Q((dir / "out").string()) +
                   " --work " + Q((dir / "work").string()) + " --speak x --voice x");
  EXPECT_EQ(r.status, 1) << r.out;
  // The reason must directly follow file and line, as in "words.tsv:12: ", so the right reason
  // reported for another row does not pass.
  const std::string where = std::string(bad.file) + ":" + std::to_string(line) + ": ";
  EXPECT_NE(r.out.find(where + bad.message), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir / "out" / "game.json")) << "nothing is written from bad tables";
}

// Test names may hold only letters, digits and underscores, so the name is cut at the dot, and the
// index keeps several rows of one table apart. The first row becomes words_0 and the graphemes row
// graphemes_5.
std::string RowName(const testing::TestParamInfo<BadRow>& info) {
  std::string name = std::string(info.param.file).substr(0, std::string(info.param.file).find('.')) + "_" +
                     std::to_string(info.index);
  return name;
}

// Each row breaks a different rule or breaks one in a different way. In the cake row, the split
// grapheme a_e wraps around the k to spell "cake", while separate a and e spell "caek". The ship
// row moves the word to world 4, although its sh is taught in world 8. A new row needs find text
// whose first match in the table is the line meant.
INSTANTIATE_TEST_SUITE_P(
    Tables, GeneratorRefuses,
    testing::Values(
        BadRow{"words.tsv", "cat\t3\tc a t", "cat\t3\tc a p", "the graphemes 'c a p' spell 'cap', not 'cat'"},
        BadRow{"words.tsv", "cat\t3\tc a t", "cat\t3\tc a tt", "'tt' is not a grapheme of graphemes.tsv"},
        BadRow{"words.tsv", "ship\t8\tsh i p", "ship\t4\tsh i p", "'ship' needs graphemes taught in world 8"},
        BadRow{"words.tsv", "cake\t19\tc a_e k", "cake\t19\tc a e k", "the graphemes 'c a e k' spell 'caek', not 'cake'"},
        BadRow{"words.tsv", "dog\t3\td o g", "dog\t3", "expected 3 tab-separated cells, found 2"},
        BadRow{"graphemes.tsv", "sh\tsh\tsh\t8", "sh\tsh\tshh\t8", "'shh' is not a sound of phonemes.tsv"},
        BadRow{"sentences.tsv", "25\tThe frog can [jump].", "25\tThe frog can [leap].",
               "'leap' is not a word or tricky word taught by world 25"},
        BadRow{"sentences.tsv", "8\ta [fish] in a dish", "8\ta [fish] in a pond",
               "'pond' is not a word or tricky word taught by world 8"},
        BadRow{"worlds.tsv", "3\tforest\tcaga", "3\tsky\tcaga", "world 3 has the theme 'forest' in the world art"},
        BadRow{"stages.tsv", "1\t2\tPair\tpair-case\t4\t1", "1\t2\tPair\tpair-case\tfour\t1",
               "an unlocked stage must be a number"},
        BadRow{"pictures.txt", "  poly orange 34,40 40,14 56,34", "  poly tangerine 34,40 40,14 56,34",
               "unknown colour 'tangerine'"}),
    RowName);

// This fault lies between rows, not within one, so the message names the world and stage instead
// of a file and line. Running with --curriculum shows that the check also applies when no content
// is written.
TEST(Generator, StageUnlockingAMissingStageIsNamed) {
  testsupport::TempDir dir;
  for (const auto& e : fs::directory_iterator(kTables)) fs::copy(e.path(), dir.path() / e.path().filename());
  std::string text = ReadAll(dir / "stages.tsv");
  const std::string row = "1\t2\tPair\tpair-case\t4\t1";
  // The unlock cell becomes the list "4,42": stage 4 stays valid, so only 42 can be the cause.
  // Should the row no longer be in the table, find returns npos and replace throws, which fails
  // the test.
  text.replace(text.find(row), row.size(), "1\t2\tPair\tpair-case\t4,42\t1");
  dir.Write("stages.tsv", text);
  auto r = RunTool(Q(kTool.string()) + " --tables " + Q(dir.path().string()) + " --curriculum");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("world 1 stage 2 (pair-case): unlocks stage 42, which world 1 does not have"), std::string::npos)
      << r.out;
}

// Runs against the real build output, so the content must have been generated before this test
// starts.
TEST(Generator, UnchangedTablesMakeNoMedia) {
  const fs::path work = fs::path(MM_BINARY_DIR) / "asset-work" / "content";
  ASSERT_TRUE(fs::exists(kContent / "game.json"));
  // The file times catch a sprite or book that is rewritten with the same bytes, which a
  // comparison of contents would not show.
  const auto before = fs::last_write_time(kContent / "sprites" / "cat.png");
  const auto bookBefore = fs::last_write_time(kContent / "books" / "world01.pdf");
  auto r = RunTool(Q(kTool.string()) + " --tables " + Q(kTables.string()) + " --out " + Q(kContent.string()) +
                   " --work " + Q(work.string()) + " --speak " +
                   Q((fs::path(MM_SOURCE_DIR) / "assets/voice/speak.sh").string()) + " --voice " +
                   Q((fs::path(MM_SOURCE_DIR) / "assets/voice/voice.conf").string()) + " --level " +
                   Q((fs::path(MM_BINARY_DIR) / "asset-work" / "mmlevel").string()) + " --jobs 2");
  ASSERT_EQ(r.status, 0) << r.out;
  // The opening bracket matters: without it, "10 made," would match as well.
  EXPECT_NE(r.out.find("(0 made,"), std::string::npos) << r.out;
  EXPECT_EQ(fs::last_write_time(kContent / "sprites" / "cat.png"), before);
  EXPECT_EQ(fs::last_write_time(kContent / "books" / "world01.pdf"), bookBefore);
}

// Reads the samples of a 16-bit mono WAV file (the header sox writes).
std::vector<int16_t> Samples(const fs::path& p) {
  const std::string bytes = ReadAll(p);
  std::vector<int16_t> out;
  const auto data = bytes.find("data");
  if (data == std::string::npos) return out;
  // Skips the four-byte "data" tag and the four-byte chunk size after it, then reads to the end of
  // the file. An odd last byte is dropped.
  for (size_t i = data + 8; i + 1 < bytes.size(); i += 2) {
    // The low byte comes first. Going through uint8_t stops a negative char from spreading its
    // sign over the high byte: bytes FE FF give -2.
    out.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  }
  return out;
}

// Returns the share of loud neighbouring pairs whose sign changes, from 0 to 1, or 0 when nothing
// is loud. Samples 600, -600, -700, 100, 50 make three loud pairs with two crossings, so about
// 0.67.
double ZeroCrossingRate(const std::vector<int16_t>& s) {
  int loud = 0, crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    // A pair is left out only if both samples are quiet; otherwise silence around the sound would
    // sway the rate.
    if (std::abs(s[i]) < 500 && std::abs(s[i - 1]) < 500) continue;
    ++loud;
    crossings += (s[i] >= 0) != (s[i - 1] >= 0);
  }
  return loud ? static_cast<double>(crossings) / loud : 0;
}

TEST(LetterSounds, AreThePureSoundNotTheLetterName) {
  // /s/ is a hiss: almost every loud sample crosses zero quickly. The
  // letter's name "ess" starts with a vowel, which crosses far less often.
  const auto hiss = Samples(kContent / "audio" / "sound_s.wav");
  // An empty list would give a rate of 0 and look like a sound that is not a hiss, so missing
  // samples are reported here first.
  ASSERT_FALSE(hiss.empty());
  EXPECT_GT(ZeroCrossingRate(hiss), 0.25);
  // A vowel sound and a sustained /m/ are voiced throughout.
  EXPECT_LT(ZeroCrossingRate(Samples(kContent / "audio" / "sound_m.wav")), 0.1);
  // Every letter sound is short: a sound, not a spoken word.
  nlohmann::json game = nlohmann::json::parse(ReadAll(kContent / "game.json"));
  for (const char* sound : {"sound_s", "sound_t", "sound_p", "sound_sh", "sound_b"}) {
    const auto s = Samples(kContent / "audio" / (std::string(sound) + ".wav"));
    // The limit is 26460 samples, which is 1.2 seconds at 22050 samples a second.
    EXPECT_LT(s.size(), 22050u * 1.2) << sound;
  }
}

}  // namespace
