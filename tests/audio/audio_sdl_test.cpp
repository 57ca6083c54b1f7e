// The SDL sound output, through SDL's file-writing audio driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <unistd.h>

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

  // Waits (bounded) until the device has taken a few buffers with sound in them.
  float peak = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (peak < 0.3f && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* samples = reinterpret_cast<const float*>(bytes.data());
    for (size_t i = 0; i < bytes.size() / sizeof(float); ++i) peak = std::max(peak, std::abs(samples[i]));
  }
  output.reset();
  fs::remove(file);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_NEAR(peak, 16000.f / 32768.f * platform::AudioMixer::kHeadroom, 0.01f);  // below the limiter's knee
}

}  // namespace
