// Loudness measure and levelling of the asset tools.
#include <gtest/gtest.h>

#include <cmath>

#include "loudness.h"
#include "mixer.h"
#include "note_table.h"

namespace {

std::vector<float> Sine(double hz, double amplitude, double seconds, int rate) {
  std::vector<float> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / rate));
  return s;
}

TEST(Loudness, MeasuresReferenceTonesAsTheStandardSays) {
  // BS.1770: a 997 Hz sine at full scale in one channel reads -3.01 LUFS;
  // loudness follows the level in dB.
  struct Case {
    double amplitude, seconds, lufs;
  };
  for (const Case& c : {Case{1.0, 3, -3.01}, Case{0.1, 3, -23.01}, Case{0.5, 0.2, -9.03}}) {
    SCOPED_TRACE(::testing::Message() << c.amplitude << " for " << c.seconds << " s");
    EXPECT_NEAR(mmsynth::IntegratedLoudness(Sine(997, c.amplitude, c.seconds, 44100), 44100), c.lufs, 0.1);
  }
  // A tone followed by as much silence reads as the tone, not 3 dB lower:
  // silence is gated out (only the blocks that straddle the end count).
  auto gapped = Sine(997, 0.1, 2, 22050);
  gapped.resize(gapped.size() * 2, 0.f);
  EXPECT_NEAR(mmsynth::IntegratedLoudness(gapped, 22050), -23.01, 0.5);
  EXPECT_TRUE(std::isinf(mmsynth::IntegratedLoudness(std::vector<float>(44100, 0.f), 44100)));
  EXPECT_TRUE(std::isinf(mmsynth::IntegratedLoudness({}, 44100)));
}

const char* kTune =
    "tempo 120\nbeats 4\nbars 2\nloop off\npeak 0.9\nloudness %d\n"
    "track tune bell vol 0.5\n| C5:1 E5:1 G5:2 | C6:4 |\n";

std::string TuneAt(int lufs) {
  char buf[256];
  std::snprintf(buf, sizeof buf, kTune, lufs);
  return buf;
}

TEST(Loudness, TunesLevelToTheirLoudnessUnderTheirPeak) {
  for (int target : {-30, -24, -20}) {
    auto samples = mmsynth::Mix(mmsynth::ParseTuneText(TuneAt(target)));
    EXPECT_NEAR(mmsynth::IntegratedLoudness(samples, mmsynth::kSampleRate), target, 0.05) << target;
    EXPECT_LE(mmsynth::SamplePeak(samples), 0.9 + 1e-6) << target;
  }
  // Louder than the peak allows: an error that says so, not a quieter file.
  EXPECT_THROW(mmsynth::Mix(mmsynth::ParseTuneText(TuneAt(-6))), mmsynth::TuneError);
  EXPECT_THROW(mmsynth::ParseTuneText(TuneAt(-70)), mmsynth::TuneError);
}

}  // namespace
