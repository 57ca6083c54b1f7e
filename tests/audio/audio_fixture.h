#pragma once
// A headless engine with an event bus and the audio part of the base scene,
// sounds recorded on the virtual clock, and built-in sounds written as small
// WAV files into a scratch resource folder shared by the whole test program.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/audio_controller.h"
#include "audio/audio_hooks.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/headless/audio_headless.h"
#include "platform/log.h"

namespace audiotest {

// A silent clip of the given length, sampled at 1 kHz (fractional
// lengths are rounded to whole samples).
std::shared_ptr<platform::AudioClip> MakeClip(const std::string& name, float seconds, int rate = 1000);
// Writes a mono 16-bit WAV of that length under the scratch resource root.
void WriteResource(const std::string& path, float seconds);
// How many recent log lines contain the fragment.
int LogCount(const std::string& fragment);

class AudioFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs frames of 1/60 s (the last one shorter) until seconds have passed.
  void Run(double seconds) { engine->Advance(seconds); }

  std::unique_ptr<platform::Engine> engine;
  platform::HeadlessAudio* audio = nullptr;
  Marblemoor::AudioController* controller = nullptr;
  platform::AudioPlayer* music = nullptr;
  platform::AudioPlayer* voices = nullptr;
  platform::AudioPlayer* efx = nullptr;
  platform::AudioPlayer* efx2 = nullptr;
};

}  // namespace audiotest
