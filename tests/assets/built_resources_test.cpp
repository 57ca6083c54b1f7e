// Checks the resources that the build generates under build/assets/.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "loudness.h"
#include "mixer.h"
#include "note_table.h"
#include "wav_file.h"

namespace {

namespace fs = std::filesystem;
// Compile-time roots: generated files are read from the build tree, their recipes and settings
// from the source tree, so the tests do not depend on the working directory.
const fs::path kBuilt = fs::path(MM_BINARY_DIR) / "assets";
const fs::path kSource = fs::path(MM_SOURCE_DIR) / "assets";

const char* kThemes[] = {"water", "cave", "forest", "moor", "sky", "winter"};
// Listed in the same order as kThemes, but the tests walk each array alone, so no check relies on
// the pairing.
const char* kThemeMusic[] = {"MM_BEACH", "MM_MUD", "MM_WOOD", "MM_GENERICMOOR", "MM_CLOUD", "MM_SNOW"};

// One channel of decoded samples. rate starts at 0, and Seconds() tests for that, so a Wav that
// was never filled lasts 0 s instead of dividing by zero.
struct Wav {
  std::vector<float> samples;
  int rate = 0;
  double Seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
  // Takes the absolute value, so troughs count like crests: samples 0.2 and -0.7 give 0.7. An
  // empty Wav gives 0 and would pass any upper limit, so check for samples first.
  float Peak() const {
    float p = 0;
    for (float v : samples) p = std::max(p, std::fabs(v));
    return p;
  }
};

// The key has no extension: "Feedback/Tone/wav/positive" reads
// assets/Feedback/Tone/wav/positive.wav in the build tree. Callers must check the samples or the
// rate themselves before measuring.
Wav Load(const std::string& resource) {
  Wav w;
  w.samples = mmsynth::ReadWav((kBuilt / (resource + ".wav")).string(), &w.rate);
  return w;
}

// Every line the game looks up by key.
TEST(BuiltResources, EveryFeedbackKeyHasAClip) {
  const std::vector<std::string> keys = {
      "Phrase/welcometoMM", "Phrase/findyourplayercard", "Phrase/enteraccesscode", "Phrase/enterplayercode",
      "Phrase/awesome", "Phrase/excellent", "Phrase/superb", "Phrase/greatjob", "Phrase/welldone",
      "Phrase/verygood", "Phrase/nice", "Phrase/yourmakingprogress", "Phrase/goodtry", "Phrase/almostthere",
      "Phrase/goforall", "Phrase/youwantitall", "Phrase/youonlyneedafew", "Phrase/againagainagain",
      "Phrase/letskeep", "Phrase/thisishard", "Phrase/youllgetit", "Phrase/thisoneistroublesome",
      "Warning/whoops", "Warning/seeifanadult", "Warning/letsgivethatcode", "Warning/heywhoturnedoff",
      "Warning/ohno", "Tone/wav/positive", "Tone/wav/negative", "Rewards/gain_heart", "Rewards/buy_sound",
      "Rewards/you_have_all_your_hearts"};
  for (const auto& k : keys) {
    Wav w = Load("Feedback/" + k);
    // An ASSERT leaves the whole test, so keys after the first unreadable clip are not checked in
    // that run; the EXPECTs below let the loop go on.
    ASSERT_FALSE(w.samples.empty()) << "Feedback/" << k << ".wav missing or not 16-bit mono PCM";
    EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << k;
    EXPECT_GT(w.Seconds(), 0.2) << k;
    EXPECT_LT(w.Seconds(), 8.0) << k;
    EXPECT_GT(mmsynth::IntegratedLoudness(w.samples, w.rate), -30) << k << " is nearly silent";
  }
}

// A setting of assets/voice/voice.conf ("KEY=value  # comment").
double VoiceSetting(const std::string& key) {
  // The file is scanned anew for each setting and the first match wins. Matching the key together
  // with "=" at the start of the line keeps a longer key with the same beginning from matching.
  // std::stod stops at the first character that is not part of the number, which drops the
  // trailing comment. A missing key fails the test but still returns 0, so follow-on failures may
  // appear.
  std::ifstream in(kSource / "voice" / "voice.conf");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "=", 0) == 0) return std::stod(line.substr(key.size() + 1));
  ADD_FAILURE() << key << " missing from voice.conf";
  return 0;
}

TEST(BuiltResources, SpokenLinesAreTrimmedAndLevelled) {
  const double target = VoiceSetting("LOUDNESS"), ceiling = VoiceSetting("CEILING");
  std::ifstream in(kSource / "voice" / "lines.tsv");
  // Starting values beyond the expected range: loudness here is negative and well above -100, so
  // the first line measured replaces both.
  double quietest = 0, loudest = -100;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // The resource key is the text before the first tab.
    const std::string k = line.substr(0, line.find('\t'));
    Wav w = Load(k);
    // Stops here on a wrong rate, because the loudness and the lead-in limit below are both
    // computed from it.
    ASSERT_EQ(w.rate, 22050) << k;
    const double lufs = mmsynth::IntegratedLoudness(w.samples, w.rate);
    EXPECT_NEAR(lufs, target, 0.5) << k;
    // The ceiling is a linear amplitude on the same scale as Peak(), not decibels; the 1e-3 leaves
    // room for rounding to 16 bits.
    EXPECT_LE(w.Peak(), ceiling + 1e-3) << k;
    quietest = std::min(quietest, lufs);
    loudest = std::max(loudest, lufs);
    // A short lead-in of silence, no more.
    size_t first = 0;
    while (first < w.samples.size() && std::fabs(w.samples[first]) < 0.02) ++first;
    // At 22050 Hz the limit is 5512 samples. A file that never reaches 0.02 leaves first at its
    // full length, so a silent clip longer than a quarter second fails too.
    EXPECT_LT(first, static_cast<size_t>(w.rate * 0.25)) << k;
  }
  // Two lines at opposite ends of the 0.5 tolerance are 1.0 apart, so this can only fail together
  // with a line that missed the target.
  EXPECT_LE(loudest - quietest, 1.0) << "lines differ in loudness";
}

// The content's item sounds (words, sentences, speech sounds) sit at the
// speech loudness too; a short, spiky speech sound that would pass the
// ceiling there stops at the ceiling instead.
TEST(BuiltResources, ContentSoundsAreLevelledLikeTheLines) {
  const double target = VoiceSetting("LOUDNESS"), ceiling = VoiceSetting("CEILING");
  const fs::path audio = fs::path(MM_BINARY_DIR) / "game-content" / "audio";
  // directory_iterator throws on a missing folder; asserting first gives a readable failure with
  // the path.
  ASSERT_TRUE(fs::is_directory(audio)) << audio;
  int files = 0, atCeiling = 0;
  for (const auto& entry : fs::directory_iterator(audio)) {
    if (entry.path().extension() != ".wav") continue;
    ++files;
    Wav w;
    w.samples = mmsynth::ReadWav(entry.path().string(), &w.rate);
    ASSERT_FALSE(w.samples.empty()) << entry.path();
    const double lufs = mmsynth::IntegratedLoudness(w.samples, w.rate);
    EXPECT_LE(w.Peak(), ceiling + 1e-3) << entry.path();
    // On target, so nothing more to prove. Whatever gets past this line must be quieter than
    // speech and have its peak within 0.01 of the ceiling, which shows that the ceiling held it
    // back.
    if (std::fabs(lufs - target) <= 0.5) continue;
    ++atCeiling;
    EXPECT_LT(lufs, target) << entry.path() << " is louder than speech";
    EXPECT_NEAR(w.Peak(), ceiling, 0.01) << entry.path() << " is quiet but not at the ceiling";
  }
  EXPECT_GT(files, 0);
  // Only a few isolated sounds are that spiky.
  EXPECT_LT(atCeiling * 20, files) << atCeiling << " of " << files << " sounds fall short of the loudness";
}

// The levels docs/assets.md promises, in integrated loudness of the file.
TEST(BuiltResources, MusicAndTonesSitAtTheirLoudness) {
  // The expected levels are offsets from the voice setting, so changing LOUDNESS in voice.conf
  // moves every one of them and the music and tones must be levelled again.
  const double speech = VoiceSetting("LOUDNESS");
  struct Case {
    std::string resource;
    // Positive is quieter than speech, negative is louder: with speech at -20, an entry of 5
    // expects -25 and an entry of -2 expects -18.
    double belowSpeech;  // LU
  };
  std::vector<Case> cases = {{"Feedback/Tone/wav/positive", 2}, {"Feedback/Tone/wav/negative", 5},
                             {"Feedback/Rewards/gain_heart", 2}, {"Feedback/Rewards/buy_sound", 2},
                             {"Feedback/Rewards/marble_count", 2}, {"WorldThemes/MARBLEMOOR_theme_A", 0},
                             {"WorldThemes/MARBLEMOOR_theme_B", 4}, {"WorldThemes/MARBLEMOOR_end", -1}};
  for (const char* m : kThemeMusic) {
    cases.push_back({std::string("WorldThemes/") + m, 0});
    cases.push_back({std::string("WorldThemes/Complete/") + m + "_mastered", -2});
    cases.push_back({std::string("WorldThemes/Complete/") + m + "_tryagain", 1});
  }
  for (const Case& c : cases) {
    Wav w = Load(c.resource);
    ASSERT_FALSE(w.samples.empty()) << c.resource;
    EXPECT_NEAR(mmsynth::IntegratedLoudness(w.samples, w.rate), speech - c.belowSpeech, 0.2) << c.resource;
    EXPECT_LT(w.Peak(), 0.9f) << c.resource;
  }
}

TEST(BuiltResources, EveryVoiceTableRowWasSpoken) {
  std::ifstream in(kSource / "voice" / "lines.tsv");
  // Without this an unreadable table would run the loop zero times and be reported only as too few
  // rows.
  ASSERT_TRUE(in);
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    auto tab = line.find('\t');
    // A row without a tab has no separate key column, so the test stops and prints the row.
    ASSERT_NE(tab, std::string::npos) << line;
    ++rows;
    EXPECT_TRUE(fs::exists(kBuilt / (line.substr(0, tab) + ".wav"))) << line.substr(0, tab);
  }
  EXPECT_GT(rows, 30);
}

// Compares each rendered loop with the tune it was made from, then looks for what would be heard
// when playback wraps: a jump between the last and first sample, or a constant offset.
TEST(BuiltResources, WorldMusicLoopsAreWholeBarsAndSeamless) {
  std::vector<std::string> loops;
  for (const char* m : kThemeMusic) loops.push_back(std::string("WorldThemes/") + m);
  loops.push_back("WorldThemes/MARBLEMOOR_theme_A");
  loops.push_back("WorldThemes/MARBLEMOOR_theme_B");
  for (const auto& r : loops) {
    Wav w = Load(r);
    ASSERT_FALSE(w.samples.empty()) << r;
    auto tune = mmsynth::ParseTuneFile((kSource / "music" / (r + ".txt")).string());
    EXPECT_TRUE(tune.loop) << r;
    // Exact equality matters: one sample too many or too few would shift the beat a little further
    // on every pass.
    EXPECT_EQ(w.samples.size(), mmsynth::LoopSamples(tune)) << r << ": not a whole number of bars";
    // The two main theme variants are short loops with their own limits; every other entry is a
    // world's music.
    if (r.find("MARBLEMOOR_theme") == std::string::npos) {
      // A world's music plays for a whole stage map or stage: long enough
      // not to come round every few seconds.
      EXPECT_GE(tune.bars, 32) << r;
      EXPECT_GE(w.Seconds(), 60.0) << r;
      EXPECT_LE(w.Seconds(), 120.0) << r;
    } else {
      EXPECT_GE(w.Seconds(), 8.0) << r;
      EXPECT_LE(w.Seconds(), 20.0) << r;
    }
    double step = 0;
    // The average change between neighbouring samples is the yardstick for the seam. With an
    // average of 0.01 the jump from last to first sample may reach 0.082; the fixed 2e-3 keeps
    // very quiet music from failing on a tiny difference.
    for (size_t i = 1; i < w.samples.size(); ++i) step += std::fabs(w.samples[i] - w.samples[i - 1]);
    step /= w.samples.size() - 1;
    EXPECT_LT(std::fabs(w.samples.front() - w.samples.back()), 8 * step + 2e-3) << r << ": click at the seam";
    double mean = 0;
    for (float v : w.samples) mean += v;
    EXPECT_LT(std::fabs(mean / w.samples.size()), 1e-3) << r << ": DC offset";
  }
}

TEST(BuiltResources, MainThemeVariantsShareLengthAndName) {
  Wav a = Load("WorldThemes/MARBLEMOOR_theme_A"), b = Load("WorldThemes/MARBLEMOOR_theme_B");
  ASSERT_FALSE(a.samples.empty());
  EXPECT_EQ(a.samples.size(), b.samples.size());  // switching keeps the playback position
  // Guards against one variant being built from the other's table, which the length check alone
  // would accept.
  EXPECT_NE(a.samples, b.samples);
}

TEST(BuiltResources, CompletionTunesPerTheme) {
  for (const char* m : kThemeMusic)
    for (const char* kind : {"_mastered", "_tryagain"}) {
      Wav w = Load(std::string("WorldThemes/Complete/") + m + kind);
      ASSERT_FALSE(w.samples.empty()) << m << kind;
      EXPECT_GT(w.Seconds(), 1.5) << m << kind;
      EXPECT_LT(w.Seconds(), 8.0) << m << kind;
    }
  EXPECT_FALSE(Load("WorldThemes/MARBLEMOOR_end").samples.empty());
}

// --- pictures ---------------------------------------------------------------------

std::string Read(const fs::path& p) {
  // Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened gives an
  // empty string, not an error.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Gathers every path first and then checks with EXPECT, so one run lists all the missing pictures.
TEST(BuiltResources, EveryPictureTheThemeArtLooksUp) {
  std::vector<std::string> paths;
  for (const char* t : kThemes) {
    for (const char* folder : {"Backgrounds", "StageBackdrops", "Options/Matching", "Options/Pairing", "Icons/Match",
                               "Icons/Pair", "Icons/Fill", "Icons/TrueOrFalse"})
      paths.push_back(std::string("ThemeArt/") + folder + "/" + t);
  }
  for (int w = 1; w <= 25; ++w) {
    char n[8];
    // World numbers are padded to two digits: world 7 is looked up as "world07".
    std::snprintf(n, sizeof n, "%02d", w);
    paths.push_back(std::string("ThemeArt/WorldScenery/world") + n);
    paths.push_back(std::string("ThemeArt/Options/Collection/world") + n);
  }
  for (const char* m : {"ack", "bood", "caga", "dindow", "elp", "frug", "grimp", "hender", "ippa", "jig", "ko", "laz",
                        "marf", "nim", "obb", "pesh", "quamp", "rikken", "thup", "urg", "vorp", "wibbin", "xar", "yeep",
                        "zababa"}) {
    for (const char* face : {"neutral", "happy", "sad"}) paths.push_back(std::string("ThemeArt/Monsters/") + m + "/" + face);
    paths.push_back(std::string("ThemeArt/Icons/Collect/") + m);
  }
  for (const char* p : {"ThemeArt/Options/Building/tile", "ThemeArt/Icons/Build", "ThemeArt/Icons/Identify",
                        "ThemeArt/Icons/Sorting", "Items/marble", "Items/lockGold", "Items/backpack"})
    paths.push_back(p);
  for (const auto& p : paths) EXPECT_TRUE(fs::is_regular_file(kBuilt / (p + ".svg"))) << p;
}

// The game draws SVG with a small rasteriser: keep to what it supports.
TEST(BuiltResources, PicturesUseOnlyWhatTheGamesRasteriserDraws) {
  // The first half matches opening tags, with \b so that a longer tag name is not caught; the
  // second matches class and style attributes on any element.
  const std::regex forbidden(R"(<(text|filter|mask|clipPath|use|style|image|pattern|symbol|foreignObject)\b|\b(class|style)=)");
  // Matches only values that are nothing but a number: x1="12" is rejected and so is x1="0.5",
  // while x1="50%" passes because the percent sign comes before the closing quote.
  const std::regex gradientGeometry(R"(<(linear|radial)Gradient[^>]*\b(x1|y1|x2|y2|cx|cy|r|fx|fy)="[-0-9.]+")");
  // The re delimiter is needed: the pattern itself contains a parenthesis followed by a quote,
  // which would end a plain raw string early.
  const std::regex id(R"re(\bid="([^"]+)")re");
  const std::regex ref(R"re(url\(#([^)]+)\))re");
  // The three attributes must follow each other in this order, in whole numbers without units, and
  // the viewBox must start at 0 0.
  const std::regex size(R"re(^<svg [^>]*width="[0-9]+" height="[0-9]+" viewBox="0 0 [0-9]+ [0-9]+")re");
  int files = 0;
  // Reads the art in the source tree, not the built copies.
  for (auto& e : fs::recursive_directory_iterator(kSource / "art")) {
    if (e.path().extension() != ".svg") continue;
    ++files;
    const std::string text = Read(e.path());
    const std::string name = fs::relative(e.path(), kSource / "art").string();
    std::smatch m;
    EXPECT_FALSE(std::regex_search(text, m, forbidden)) << name << ": " << m.str();
    EXPECT_FALSE(std::regex_search(text, m, gradientGeometry)) << name << ": gradient geometry in pixels: " << m.str();
    EXPECT_TRUE(std::regex_search(text, size)) << name << ": needs width, height and viewBox";
    // Every paint server is defined, once, before it is used.
    std::set<std::string> ids;
    std::map<std::string, size_t> defined;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it) {
      EXPECT_TRUE(ids.insert((*it)[1]).second) << name << ": id twice: " << (*it)[1];
      // Remembers the character offset of the id, to be compared with the offset of each url(#...)
      // below.
      defined[(*it)[1]] = it->position();
    }
    for (auto it = std::sregex_iterator(text.begin(), text.end(), ref); it != std::sregex_iterator(); ++it) {
      auto d = defined.find((*it)[1]);
      // Must be an ASSERT, since the next line dereferences the iterator.
      ASSERT_NE(d, defined.end()) << name << ": undefined " << (*it)[1];
      EXPECT_LT(d->second, static_cast<size_t>(it->position())) << name << ": used before defined: " << (*it)[1];
    }
  }
  EXPECT_GT(files, 200);
}

TEST(BuiltResources, CommittedArtMatchesItsRecipes) {
  // The shell returns a non-zero status when python3 cannot be run, and the test is then skipped
  // instead of failed.
  if (std::system("python3 --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  // The quotes keep a source path with spaces together as one shell argument.
  std::string cmd = "python3 '" + (kSource / "tools" / "art" / "make_art.py").string() + "' --check";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "run assets/tools/art/make_art.py and commit the result";
}

}  // namespace
