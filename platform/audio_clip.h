#pragma once
// Decoded sound: 16-bit PCM samples, interleaved by channel.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class AudioFormat { WAV, MPEG };

struct AudioClip {
  std::string name;
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
  // Seconds of sound.
  float length() const {
    return sampleRate > 0 && channels > 0 ? static_cast<float>(samples.size()) / channels / sampleRate : 0.f;
  }
};

// Decodes WAV or MPEG data held in memory; null when the data is not sound.
std::shared_ptr<AudioClip> DecodeAudio(std::string_view bytes, AudioFormat format, std::string name = {});
// A built-in clip by resource path ("Feedback/Tone/wav/positive"), cached for
// the run; a missing one logs one line and gives null.
std::shared_ptr<AudioClip> LoadAudioResource(std::string_view path);

}  // namespace platform
