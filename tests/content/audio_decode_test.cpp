// Sound decoding from memory: WAV in its common sample formats, MPEG layer
// III, and what is not sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media_fixtures.h"
#include "platform/audio_clip.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::AudioFormat;
using platform::DecodeAudio;

// Log echo and the recent-log buffer are process-wide, so each test starts with an empty buffer
// and echo is switched back on afterwards. The warning count in the last test relies on that clean
// start.
class AudioDecodeTest : public ::testing::Test {
 protected:
  // The dummy driver lets SDL open audio on a machine with no sound device. It has to be set
  // before a decode opens the mixer.
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::Log::SetEcho(false);
    platform::Log::ClearRecent();
  }
  void TearDown() override { platform::Log::SetEcho(true); }
};

TEST_F(AudioDecodeTest, SixteenBitWavKeepsItsSamples) {
  const auto tone = mediatest::Tone(1000, 16000, 300);
  auto clip = DecodeAudio(mediatest::Wav(16000, 1, 16, mediatest::Pcm16(tone)), AudioFormat::WAV, "tone");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "tone");
  EXPECT_EQ(clip->sampleRate, 16000);
  EXPECT_EQ(clip->channels, 1);
  // The whole vector is compared, so a 16-bit source must come through without resampling or
  // scaling: 1000 values in, the same 1000 out, 0.0625 seconds at 16000 Hz.
  EXPECT_EQ(clip->samples, tone);
  EXPECT_FLOAT_EQ(clip->length(), 1000 / 16000.f);
}

TEST_F(AudioDecodeTest, OtherSampleFormatsBecomeSixteenBit) {
  // 8-bit unsigned stereo: 0x80 is silence, 0xFF the top.
  std::string eight = {'\x80', '\x80', '\xFF', '\x00'};
  // Four bytes are two stereo frames, and samples counts interleaved values, hence 4 and not 2.
  // Widening 0xFF gives about (255 - 128) * 256 = 32512 and 0x00 gives -32768, which is why the
  // bounds sit at 32000 either way.
  auto clip = DecodeAudio(mediatest::Wav(8000, 2, 8, eight), AudioFormat::WAV);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->channels, 2);
  ASSERT_EQ(clip->samples.size(), 4u);
  EXPECT_EQ(clip->samples[0], 0);
  EXPECT_GT(clip->samples[2], 32000);
  EXPECT_LT(clip->samples[3], -32000);

  // 32-bit float mono.
  std::string floats;
  for (float f : {0.0f, 0.5f, -1.0f}) {
    uint32_t bits;
    // Copying the bits gives the float's exact pattern, which is then written low byte first as
    // WAV requires.
    std::memcpy(&bits, &f, 4);
    mediatest::PutLE(floats, bits, 4);
  }
  clip = DecodeAudio(mediatest::Wav(44100, 1, 32, floats, 3), AudioFormat::WAV);
  ASSERT_NE(clip, nullptr);
  ASSERT_EQ(clip->samples.size(), 3u);
  EXPECT_EQ(clip->samples[0], 0);
  // Scaling 0.5 by 32768 gives 16384 and by 32767 gives 16383.5, so the tolerance accepts either
  // convention. The bound for -1.0 does the same.
  EXPECT_NEAR(clip->samples[1], 16384, 2);
  EXPECT_LE(clip->samples[2], -32767);
}

TEST_F(AudioDecodeTest, MpegLayerThreeDecodes) {
  auto clip = DecodeAudio(mediatest::MpegSilence(30), AudioFormat::MPEG, "quiet.mp3");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "quiet.mp3");
  EXPECT_GT(clip->channels, 0);
  // A Layer III frame at this rate holds 1152 samples per channel, so 30 frames last about 0.784
  // seconds. One frame is 0.026 seconds, so a lost or extra frame falls outside the 0.01
  // tolerance.
  EXPECT_NEAR(clip->length(), 30 * 1152 / 44100.0, 0.01);
  for (int16_t s : clip->samples) ASSERT_EQ(s, 0);
  // The mixer was opened for the decode only; a second decode works too.
  EXPECT_NE(DecodeAudio(mediatest::MpegSilence(5), AudioFormat::MPEG), nullptr);
}

TEST_F(AudioDecodeTest, WhatIsNotSoundGivesNothing) {
  const std::string wav = mediatest::ToneWav();
  const std::string mpeg = mediatest::MpegSilence(10);
  struct Case {
    const char* label;
    std::string bytes;
    AudioFormat format;
  };
  // Several rows are valid bytes offered under the wrong format, so the decoder must go by the
  // format it is given and not by guessing. In the second-frame row, 417 bytes are the whole first
  // frame, so one good frame is not enough to accept a clip.
  const std::vector<Case> cases = {
      {"empty", "", AudioFormat::WAV},
      {"empty MPEG", "", AudioFormat::MPEG},
      {"text", "hello, this is not sound at all", AudioFormat::WAV},
      {"text as MPEG", "hello, this is not sound at all", AudioFormat::MPEG},
      {"RIFF but not WAVE", "RIFF\x10\0\0\0AVI LIST\0\0\0\0", AudioFormat::WAV},
      {"header only", wav.substr(0, 44), AudioFormat::WAV},
      {"cut short", wav.substr(0, wav.size() - 10), AudioFormat::WAV},
      {"WAV as MPEG", wav, AudioFormat::MPEG},
      {"MPEG as WAV", mpeg, AudioFormat::WAV},
      {"PNG as MPEG", mediatest::PatternPng(), AudioFormat::MPEG},
      {"MPEG cut in its last frame", mpeg.substr(0, mpeg.size() - 100), AudioFormat::MPEG},
      {"MPEG cut one byte short", mpeg.substr(0, mpeg.size() - 1), AudioFormat::MPEG},
      {"MPEG cut inside its second frame", mpeg.substr(0, 417 + 10), AudioFormat::MPEG},
      {"frame sync and noise", std::string("\xFF\xFB\x90\x00", 4) + std::string(40, '\x13'), AudioFormat::MPEG},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeAudio(c.bytes, c.format), nullptr) << c.label;
}

TEST_F(AudioDecodeTest, BuiltInSoundsByResourcePath) {
  // Built-in sounds are kept for the run: a folder of its own each time.
  static int run = 0;
  const std::string folder = "Voice" + std::to_string(run++);
  testsupport::TempDir dir;
  dir.Write(folder + "/hi.wav", mediatest::ToneWav(220, 22050));
  dir.Write(folder + "/quiet.mp3", mediatest::MpegSilence(4));
  dir.Write(folder + "/bad.wav", "not a wav");
  const auto saved = platform::Resources::Roots();
  platform::Resources::SetRoots({dir.path().string()});
  // Paths carry no extension: the same call finds hi.wav here and quiet.mp3 below.
  auto hi = platform::LoadAudioResource(folder + "/hi");
  ASSERT_NE(hi, nullptr);
  EXPECT_EQ(hi->name, folder + "/hi");
  EXPECT_EQ(hi->samples.size(), 220u);
  EXPECT_EQ(platform::LoadAudioResource(folder + "/hi"), hi);  // kept for the run
  EXPECT_NE(platform::LoadAudioResource(folder + "/quiet"), nullptr);
  EXPECT_EQ(platform::LoadAudioResource(folder + "/bad"), nullptr);
  EXPECT_EQ(platform::LoadAudioResource(folder + "/none"), nullptr);
  EXPECT_EQ(platform::LoadAudioResource(folder + "/none"), nullptr);
  platform::Resources::SetRoots(saved);
  // The bad file warns once and the first lookup of the missing one warns once. The repeated
  // lookup adds nothing, so a sound requested over and over does not flood the log.
  int warnings = 0;
  for (const auto& entry : platform::Log::Recent()) warnings += entry.kind == platform::LogKind::Warning ? 1 : 0;
  EXPECT_EQ(warnings, 2);  // bad, and none once
  EXPECT_TRUE(platform::Log::Contains("No sound at \"" + folder + "/none\""));
}

}  // namespace
