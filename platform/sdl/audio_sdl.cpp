/*
 * Plays the game's voices through an SDL audio device. Update hands the current voice states to a
 * mixer, and SDL's callback, on its own thread, pulls mixed stereo float samples from it; one
 * mutex guards the mixer between the two. If the audio system or device does not open, the object
 * still exists and Update does nothing.
 */
#include "platform/sdl/audio_sdl.h"

#include <SDL.h>

#include <mutex>

#include "platform/audio_mixer.h"
#include "platform/log.h"

namespace platform::sdl {

namespace {

constexpr int kRate = 44100;

class SdlAudioOutput : public AudioOutput {
 public:
  SdlAudioOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning(std::string("No sound: ") + SDL_GetError());
      return;
    }
    // Remembered so that the destructor quits the subsystem only if this object started it.
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if the device differs
    if (device_ == 0) {
      Log::Warning(std::string("No sound device: ") + SDL_GetError());
      return;
    }
    // SDL opens devices paused; the callback gets no requests until this call.
    SDL_PauseAudioDevice(device_, 0);
  }

  ~SdlAudioOutput() override {
    if (device_) SDL_CloseAudioDevice(device_);  // waits for a running callback
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Started(const AudioPlayer&, double) override {}

  void Update(const std::vector<AudioVoiceState>& voices) override {
    if (!device_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    mixer_.SetVoices(voices);
  }

 private:
  static void Callback(void* self, Uint8* stream, int bytes) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    std::lock_guard<std::mutex> lock(out->mutex_);
    // Converts bytes to stereo frames: 8192 bytes / (2 * 4) = 1024 frames.
    out->mixer_.Mix(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / (2 * sizeof(float)));
  }

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  std::mutex mutex_;
  AudioMixer mixer_{kRate};
};

}  // namespace

std::unique_ptr<AudioOutput> MakeSdlAudioOutput() { return std::make_unique<SdlAudioOutput>(); }

}  // namespace platform::sdl
