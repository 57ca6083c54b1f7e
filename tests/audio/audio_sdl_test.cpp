// The SDL sound output, through SDL's file-writing audio driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/audio_mixer.h"
#include "platform/sdl/audio_sdl.h"

namespace {

TEST(SdlAudioOutput, MixesAudibleVoicesIntoTheDevice) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("mm-audio-disk-" + std::to_string(::getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  auto output = platform::sdl::MakeSdlAudioOutput();
  ASSERT_NE(output, nullptr);

  auto clip = std::make_shared<platform::AudioClip>();
  clip->name = "square";
  clip->sampleRate = 22050;
  clip->channels = 1;
  for (int i = 0; i < 22050; ++i) clip->samples.push_back(i % 50 < 25 ? 16000 : -16000);
  platform::AudioVoiceState v;
  v.id = 1;
  v.clip = clip;
  v.playing = v.audible = true;
  v.loop = true;
  v.generation = 1;
  output->Update({v});

  // Waits (bounded) until the device has taken a few buffers with sound in
  // them, reading only what the device appended since the last look (the
  // file grows fast; reading it whole each time made a loaded machine slower
  // than the device).
  float peak = 0;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  std::vector<char> pending;
  char chunk[1 << 16];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (peak < 0.3f && std::chrono::steady_clock::now() < deadline) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) {
      std::this_thread::yield();
      continue;
    }
    pending.insert(pending.end(), chunk, chunk + n);
    const size_t whole = pending.size() / sizeof(float);
    for (size_t i = 0; i < whole; ++i) {
      float sample;
      std::memcpy(&sample, pending.data() + i * sizeof(float), sizeof sample);
      peak = std::max(peak, std::abs(sample));
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole * sizeof(float)));
  }
  ::close(fd);
  output.reset();
  fs::remove(file);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_NEAR(peak, 16000.f / 32768.f * platform::AudioMixer::kHeadroom, 0.01f);  // below the limiter's knee
}

}  // namespace
