// Damaged pictures and sounds: the decoders say what is wrong in the log,
// never on stderr, and decode on any thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "media_fixtures.h"
#include "platform/audio_clip.h"
#include "platform/image.h"
#include "platform/log.h"

namespace {

// What fn wrote to file descriptor 2 while it ran.
std::string StderrOf(const std::function<void()>& fn) {
  std::fflush(stderr);
  char path[] = "/tmp/mm-stderr-XXXXXX";
  const int capture = ::mkstemp(path);
  const int saved = ::dup(2);
  ::dup2(capture, 2);
  fn();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::string text;
  char buf[4096];
  ::lseek(capture, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(capture, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(capture);
  ::unlink(path);
  return text;
}

bool Logged(const std::string& fragment) { return platform::Log::Contains(fragment); }

class DecoderMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    platform::Log::ClearRecent();
  }
  void TearDown() override { platform::Log::SetEcho(true); }
};

TEST_F(DecoderMessages, DamagedPicturesAreRefusedInTheLogOnly) {
  const std::string good = mediatest::PatternPng(16, 16, 3);
  std::string badCrc = good;
  badCrc[good.find("IDAT") + 12] ^= 0x5A;  // a byte of the picture data: its checksum no longer fits
  std::string cut = good.substr(0, good.find("IDAT") + 20);
  // A well-formed header that claims 100000 x 100000 pixels.
  const std::string ihdr = std::string("\x00\x01\x86\xA0\x00\x01\x86\xA0\x08\x06\x00\x00\x00", 13);
  const size_t afterHeader = good.find("IHDR") - 4 + 12 + 13;
  const std::string huge = good.substr(0, 8) + mediatest::PngChunk("IHDR", ihdr) + good.substr(afterHeader);
  struct Case {
    const char* label;
    std::string bytes;
  } cases[] = {{"checksum", badCrc}, {"cut short", cut}, {"too large", huge}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform::Log::ClearRecent();
    std::shared_ptr<platform::ImageData> image;
    EXPECT_EQ(StderrOf([&] { image = platform::DecodeImage(c.bytes, c.label); }), "");
    EXPECT_EQ(image, nullptr);
    EXPECT_TRUE(Logged(std::string("The picture \"") + c.label + "\" does not decode"));
  }
  EXPECT_TRUE(Logged("\"too large\" does not decode: it is larger than this game draws"));
  auto image = platform::DecodeImage(good, "good");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 16);
  EXPECT_EQ(image->rgba.size(), 16u * 16 * 4);
}

TEST_F(DecoderMessages, DamagedMpegSoundSaysNothingOnStderr) {
  // Whole frames whose side information is nonsense: the decoder complains
  // about every frame (on stderr, with a default decoder handle).
  std::string noise;
  for (int i = 0; i < 20; ++i) {
    noise += std::string("\xFF\xFB\x90\x00", 4);
    for (int b = 0; b < 413; ++b) noise += static_cast<char>((b * 37 + i * 11) | 0x81);
  }
  const std::string text = StderrOf([&] { platform::DecodeAudio(noise, platform::AudioFormat::MPEG, "noise.mp3"); });
  EXPECT_EQ(text, "");
}

TEST_F(DecoderMessages, MpegSoundDecodesOnAWorkerThread) {
  std::shared_ptr<platform::AudioClip> clip;
  std::thread worker([&] { clip = platform::DecodeAudio(mediatest::MpegSilence(12), platform::AudioFormat::MPEG, "q"); });
  worker.join();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->sampleRate, 44100);
  EXPECT_EQ(clip->channels, 2);
  EXPECT_NEAR(clip->length(), 12 * 1152 / 44100.0, 0.01);
}

}  // namespace
