/*
 * Renders small tune tables given as text and checks the resulting samples, then does the same for
 * single notes and for a WAV file on disk. Text goes through ParseTuneText to a tune and through
 * Mix to a vector of floats, which the tests measure directly for length, peak, offset and steps.
 * The loop tests share one table whose sounds ring past its end, so they exercise the wrap-around.
 * Single instruments are rendered with RenderNote, without a tune, and the WAV test writes a
 * temporary file and reads it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numeric>

#include "mixer.h"
#include "note_table.h"
#include "voices.h"
#include "wav_file.h"

namespace {

using mmsynth::kSampleRate;

// Needs at least two samples, as it divides by the number of gaps between them: 0, 0.2, 0.1 gives
// (0.2 + 0.1) / 2 = 0.15.
double MeanAbsStep(const std::vector<float>& s) {
  double sum = 0;
  for (size_t i = 1; i < s.size(); ++i) sum += std::fabs(s[i] - s[i - 1]);
  return sum / (s.size() - 1);
}

// A loop whose notes and room ring past the end: the tail must come back at
// the start, so the seam is no bigger a step than any other sample step.
const char* kLoop =
    "tempo 105\nbeats 4\nbars 2\nloop on\nreverb 0.3\n"
    "track pad pad vol 0.5\n| C4+E4+G4:4 | C4+E4+G4:4 |\n"
    "track bell bell vol 0.5\n| r:4 | r:3 C6:1 |\n"
    "track bass bass vol 0.6\n| C2:2 G2:2 | C2:2 G2:2 |\n";

TEST(Mixer, LoopIsExactlyItsBarsLong) {
  auto tune = mmsynth::ParseTuneText(kLoop);
  auto samples = mmsynth::Mix(tune);
  // 2 bars x 4 beats at 105 bpm = 8 * 60 / 105 s.
  EXPECT_EQ(samples.size(), static_cast<size_t>(std::llround(8 * 60.0 / 105 * kSampleRate)));
  // LoopSamples must agree with the mixer, because the test of the built music uses it as the
  // expected length.
  EXPECT_EQ(samples.size(), mmsynth::LoopSamples(tune));
}

TEST(Mixer, LoopSeamHasNoStepAndNoOffset) {
  auto samples = mmsynth::Mix(mmsynth::ParseTuneText(kLoop));
  // The 0.0 makes the sum a double; an integer 0 would cut every partial sum to a whole number.
  double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
  EXPECT_LT(std::fabs(mean), 1e-4);
  double seam = std::fabs(samples.front() - samples.back());
  double typical = MeanAbsStep(samples);
  EXPECT_LT(seam, 6 * typical + 1e-3) << "seam " << seam << " typical step " << typical;
  // The bell's last note rings on over the start: the first samples are not silent.
  double head = 0;
  for (size_t i = 0; i < 2000; ++i) head = std::max(head, static_cast<double>(std::fabs(samples[i])));
  EXPECT_GT(head, 0.01);
}

TEST(Mixer, OneShotStartsAndEndsInSilenceAndHitsItsPeak) {
  // The notes and the rest add up to 1/4 + 3/4 + 3 = 4 beats, one full bar.
  auto tune = mmsynth::ParseTuneText("tempo 120\nbeats 4\nbars 1\nloop off\npeak 0.6\ntrack a bell\n| C6:1/4 G6:3/4 r:3 |\n");
  auto s = mmsynth::Mix(tune);
  // front() and back() below need a sample to exist.
  ASSERT_GT(s.size(), 1000u);
  EXPECT_LT(std::fabs(s.front()), 0.01);
  EXPECT_LT(std::fabs(s.back()), 0.001);
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 0.6, 1e-4);
}

TEST(Mixer, SameTableRendersTheSameSamples) {
  auto a = mmsynth::Mix(mmsynth::ParseTuneText(kLoop));
  auto b = mmsynth::Mix(mmsynth::ParseTuneText(kLoop));
  EXPECT_EQ(a, b);  // builds are reproducible, noise included
}

// Parsing and mixing share one expression, so the error may come from either step.
TEST(Mixer, UnknownInstrumentIsAnError) {
  EXPECT_THROW(mmsynth::Mix(mmsynth::ParseTuneText("tempo 120\nbars 1\ntrack a kazoo\n| C4:4 |\n")), mmsynth::TuneError);
}

// Walks the mixer's own list of names, so a newly listed instrument is tested without a change
// here.
TEST(Voices, EveryInstrumentSoundsAndFadesToSilence) {
  for (const auto& name : mmsynth::InstrumentNames()) {
    mmsynth::NoteRequest n;
    n.freq = 330;
    n.seconds = 0.3;
    auto s = mmsynth::RenderNote(name, n);
    ASSERT_FALSE(s.empty()) << name;
    float peak = 0;
    for (float v : s) {
      // A NaN has to be caught here: std::max(peak, NaN) keeps the old peak and would hide it.
      ASSERT_TRUE(std::isfinite(v)) << name;
      peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.05) << name;
    EXPECT_LT(peak, 3.0) << name;
    // The limits scale with the note's own peak: at a peak of 1 the first sample may be 0.051 and
    // the last 0.021.
    EXPECT_LT(std::fabs(s.front()), 0.05 * peak + 1e-3) << name << " starts with a click";
    EXPECT_LT(std::fabs(s.back()), 0.02 * peak + 1e-3) << name << " ends with a click";
  }
}

TEST(WavFile, WritesMono16BitAndReadsItBack) {
  auto path = (std::filesystem::temp_directory_path() / "mm_wav_test.wav").string();
  // The last two values lie outside -1..1 to show that the writer clamps them instead of letting
  // them wrap to the other sign.
  std::vector<float> s{0.0f, 0.5f, -0.5f, 1.5f, -2.0f};
  ASSERT_TRUE(mmsynth::WriteWav(path, s, 44100));
  int rate = 0;
  auto back = mmsynth::ReadWav(path, &rate);
  EXPECT_EQ(rate, 44100);
  ASSERT_EQ(back.size(), s.size());
  EXPECT_NEAR(back[1], 0.5, 1e-3);
  EXPECT_NEAR(back[3], 1.0, 1e-3);   // clipped
  EXPECT_NEAR(back[4], -1.0, 1e-3);  // clipped
  // A 44-byte header and two bytes for each of the five samples: 54 bytes.
  EXPECT_EQ(std::filesystem::file_size(path), 44u + 2 * s.size());
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  std::filesystem::remove(path);
  EXPECT_FALSE(mmsynth::WriteWav("/nonexistent-dir/x.wav", s, 44100));
}

}  // namespace
