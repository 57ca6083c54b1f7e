// The built sounds played together through the game's mixer: the loudest
// things that can overlap must not clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>

#include "platform/audio_mixer.h"
#include "wav_file.h"

namespace {

namespace fs = std::filesystem;
const fs::path kBuiltAssets = fs::path(MM_BINARY_DIR) / "assets";
constexpr int kRate = 44100;

std::shared_ptr<platform::AudioClip> Clip(const std::string& resource) {
  int rate = 0;
  auto samples = mmsynth::ReadWav((kBuiltAssets / (resource + ".wav")).string(), &rate);
  auto clip = std::make_shared<platform::AudioClip>();
  clip->name = resource;
  clip->sampleRate = rate;
  clip->channels = 1;
  for (float v : samples) clip->samples.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32767)));
  return clip;
}

// Seconds of the loudest sample in a clip.
double PeakSeconds(const platform::AudioClip& c) {
  auto it = std::max_element(c.samples.begin(), c.samples.end(),
                             [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
  return static_cast<double>(it - c.samples.begin()) / c.sampleRate;
}

struct Layer {
  std::string resource;
  float volume;
};

struct Result {
  float raw = 0;    // peak of the plain sum, as a clamp-only mixer would see it
  float mixed = 0;  // peak of the mixer's output
  int clipped = 0;  // output samples at or past full scale
};

// Plays the layers with their loudest samples lined up (the worst moment
// they can share), two seconds around it.
Result Play(const std::vector<Layer>& layers) {
  std::vector<platform::AudioVoiceState> voices;
  double lead = 0;
  std::vector<std::shared_ptr<platform::AudioClip>> clips;
  for (const Layer& l : layers) clips.push_back(Clip(l.resource));
  for (auto& c : clips) lead = std::max(lead, PeakSeconds(*c));
  lead = std::min(lead, 1.0);
  for (size_t i = 0; i < clips.size(); ++i) {
    EXPECT_FALSE(clips[i]->samples.empty()) << layers[i].resource;
    platform::AudioVoiceState s;
    s.id = i + 1;
    s.clip = clips[i];
    s.volume = layers[i].volume;
    s.playing = s.audible = true;
    s.generation = 1;
    s.position = std::max(0.0, PeakSeconds(*clips[i]) - lead);
    voices.push_back(s);
  }
  platform::AudioMixer mixer(kRate);
  mixer.SetVoices(voices);
  const size_t frames = kRate * 2;
  std::vector<float> out(frames * 2);
  mixer.Mix(out.data(), frames);
  Result r;
  for (float v : out) {
    r.mixed = std::max(r.mixed, std::fabs(v));
    if (std::fabs(v) >= 1.f) ++r.clipped;
  }
  // The plain sum, for the report.
  std::vector<float> sum(frames, 0.f);
  for (size_t i = 0; i < clips.size(); ++i) {
    const auto& c = *clips[i];
    const double start = voices[i].position;
    for (size_t f = 0; f < frames; ++f) {
      const double t = start + static_cast<double>(f) / kRate;
      const size_t k = static_cast<size_t>(t * c.sampleRate);
      if (k < c.samples.size()) sum[f] += c.samples[k] / 32768.f * layers[i].volume;
    }
  }
  for (float v : sum) r.raw = std::max(r.raw, std::fabs(v));
  return r;
}

double Db(float v) { return 20 * std::log10(std::max(v, 1e-6f)); }

TEST(MixedResources, TheLoudestOverlapsStayBelowFullScale) {
  constexpr float kMusic = 0.4f;  // the music player's volume; the others play at 1
  struct Case {
    const char* what;
    std::vector<Layer> layers;
  };
  const std::vector<Case> cases = {
      {"world music + instruction + heart",
       {{"WorldThemes/MM_BEACH", kMusic}, {"Feedback/Instruction/build_letters", 1}, {"Feedback/Rewards/gain_heart", 1}}},
      {"completion tune + awesome + buy + marble counter",
       {{"WorldThemes/Complete/MM_BEACH_mastered", kMusic},
        {"Feedback/Phrase/awesome", 1},
        {"Feedback/Rewards/buy_sound", 1},
        {"Feedback/Rewards/marble_count", 1}}},
      {"every player at full volume, peaks lined up",
       {{"WorldThemes/MARBLEMOOR_theme_A", 1},
        {"Feedback/Warning/heywhoturnedoff", 1},
        {"Feedback/Rewards/gain_heart", 1},
        {"Feedback/Tone/wav/positive", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = Play(c.layers);
    std::cout << c.what << ": plain sum peak " << Db(r.raw) << " dBFS, mixed peak " << Db(r.mixed)
              << " dBFS, clipped samples " << r.clipped << "\n";
    EXPECT_EQ(r.clipped, 0);
    EXPECT_LE(r.mixed, platform::AudioMixer::kCeiling);
    EXPECT_GT(r.mixed, 0.3f) << "the sounds must still be heard";
  }
}

}  // namespace
