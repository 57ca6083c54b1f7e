#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// The limiter's transfer curve for a peak p above the knee: rises with slope
// 1 at the knee and bends over towards the ceiling, which it never reaches.
float SoftPeak(float p) {
  constexpr float span = AudioMixer::kCeiling - AudioMixer::kKnee;
  return AudioMixer::kKnee + span * std::tanh((p - AudioMixer::kKnee) / span);
}
}  // namespace

AudioMixer::AudioMixer(int outputRate)
    : rate_(outputRate), release_(1.f - std::exp(-1.f / (kReleaseSeconds * std::max(outputRate, 1)))) {}

void AudioMixer::SetVoices(std::vector<AudioVoiceState> voices) {
  voices_ = std::move(voices);
  for (auto it = cursors_.begin(); it != cursors_.end();) {
    const bool live = std::any_of(voices_.begin(), voices_.end(), [&](const AudioVoiceState& s) { return s.id == it->first; });
    it = live ? std::next(it) : cursors_.erase(it);
  }
}

double AudioMixer::CursorSeconds(uint64_t id) const {
  auto it = cursors_.find(id);
  if (it == cursors_.end()) return -1;
  for (const auto& s : voices_)
    if (s.id == id && s.clip && s.clip->sampleRate > 0) return it->second.frame / s.clip->sampleRate;
  return -1;
}

void AudioMixer::Mix(float* out, size_t frames) {
  std::fill(out, out + frames * 2, 0.f);
  for (const AudioVoiceState& s : voices_) {
    Cursor& c = cursors_[s.id];
    const AudioClip* clip = s.clip.get();
    if (c.generation != s.generation) {
      c.generation = s.generation;
      c.running = s.playing;
      c.frame = clip ? s.position * clip->sampleRate : 0;
    }
    if (!s.playing || !c.running || !clip || clip->channels <= 0 || clip->sampleRate <= 0) continue;
    const int ch = clip->channels;
    const size_t count = clip->samples.size() / ch;
    if (count == 0) continue;
    const double step = static_cast<double>(clip->sampleRate) * s.pitch / rate_;
    const float gain = s.audible ? s.volume / 32768.f : 0.f;
    auto sample = [&](size_t frame, int channel) {
      return static_cast<float>(clip->samples[frame * ch + std::min(channel, ch - 1)]);
    };
    for (size_t i = 0; i < frames; ++i) {
      if (c.frame >= static_cast<double>(count)) {
        if (!s.loop) {
          c.running = false;
          break;
        }
        c.frame = std::fmod(c.frame, static_cast<double>(count));
      }
      const size_t a = static_cast<size_t>(c.frame);
      const size_t b = a + 1 < count ? a + 1 : (s.loop ? 0 : a);
      const float t = static_cast<float>(c.frame - static_cast<double>(a));
      for (int k = 0; k < 2; ++k) out[i * 2 + k] += (sample(a, k) + (sample(b, k) - sample(a, k)) * t) * gain;
      c.frame += step;
    }
  }
  Limit(out, frames);
}

void AudioMixer::Limit(float* out, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    float& l = out[i * 2];
    float& r = out[i * 2 + 1];
    l *= kHeadroom;
    r *= kHeadroom;
    const float peak = std::max(std::fabs(l), std::fabs(r));
    // The gain this frame needs to land on the soft curve.
    const float needed = peak > kKnee ? SoftPeak(peak) / peak : 1.f;
    // Instant attack, so no frame overshoots; slow release, so the gain
    // does not flutter with the waveform.
    gain_ += (1.f - gain_) * release_;
    gain_ = std::min(gain_, needed);
    l *= gain_;
    r *= gain_;
  }
}

}  // namespace platform
