#include "platform/sdl/audio_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/log.h"

namespace platform::sdl {

namespace {

constexpr int kRate = 44100;

// The mixer's own cursor per player; it follows the main thread's position
// only when playback jumps (a new generation), so that frame-to-frame
// jitter of the game clock never clicks.
struct Voice {
  uint64_t generation = 0;
  double cursor = 0;  // in source frames
  bool running = false;
};

class SdlAudioOutput : public AudioOutput {
 public:
  SdlAudioOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning(std::string("No sound: ") + SDL_GetError());
      return;
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      Log::Warning(std::string("No sound device: ") + SDL_GetError());
      return;
    }
    SDL_PauseAudioDevice(device_, 0);
  }

  ~SdlAudioOutput() override {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Started(const AudioPlayer&, double) override {}

  void Update(const std::vector<AudioVoiceState>& voices) override {
    if (!device_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    snapshot_ = voices;
  }

 private:
  static void Callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlAudioOutput*>(self)->Mix(reinterpret_cast<float*>(stream), bytes / (2 * sizeof(float)));
  }

  void Mix(float* out, size_t frames) {
    std::fill(out, out + frames * 2, 0.f);
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = voices_.begin(); it != voices_.end();) {
      bool live = std::any_of(snapshot_.begin(), snapshot_.end(), [&](const AudioVoiceState& s) { return s.id == it->first; });
      it = live ? std::next(it) : voices_.erase(it);
    }
    for (const AudioVoiceState& s : snapshot_) {
      Voice& v = voices_[s.id];
      const AudioClip* clip = s.clip.get();
      if (v.generation != s.generation) {
        v.generation = s.generation;
        v.running = s.playing;
        v.cursor = clip ? s.position * clip->sampleRate : 0;
      }
      if (!s.playing || !v.running || !clip || clip->channels <= 0 || clip->sampleRate <= 0) continue;
      const size_t count = clip->samples.size() / clip->channels;
      if (count == 0) continue;
      const double step = static_cast<double>(clip->sampleRate) * s.pitch / kRate;
      const float gain = s.audible ? s.volume / 32768.f : 0.f;
      const int ch = clip->channels;
      for (size_t i = 0; i < frames; ++i) {
        if (v.cursor >= static_cast<double>(count)) {
          if (!s.loop) {
            v.running = false;
            break;
          }
          v.cursor = std::fmod(v.cursor, static_cast<double>(count));
        }
        const size_t a = static_cast<size_t>(v.cursor);
        const size_t b = a + 1 < count ? a + 1 : (s.loop ? 0 : a);
        const float t = static_cast<float>(v.cursor - static_cast<double>(a));
        auto sample = [&](size_t frame, int c) { return static_cast<float>(clip->samples[frame * ch + std::min(c, ch - 1)]); };
        for (int c = 0; c < 2; ++c) {
          const float x = sample(a, c) + (sample(b, c) - sample(a, c)) * t;
          out[i * 2 + c] += x * gain;
        }
        v.cursor += step;
      }
    }
    for (size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
  }

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  std::mutex mutex_;
  std::vector<AudioVoiceState> snapshot_;
  std::unordered_map<uint64_t, Voice> voices_;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeSdlAudioOutput() { return std::make_unique<SdlAudioOutput>(); }

}  // namespace platform::sdl
