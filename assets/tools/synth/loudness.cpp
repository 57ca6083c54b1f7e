#include "loudness.h"

#include <ebur128.h>

#include <cmath>
#include <limits>
#include <memory>

namespace mmsynth {

double IntegratedLoudness(const std::vector<float>& samples, int sampleRate) {
  std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> st(
      ebur128_init(1, static_cast<unsigned long>(sampleRate), EBUR128_MODE_I),
      [](ebur128_state* s) { ebur128_destroy(&s); });
  const double silent = -std::numeric_limits<double>::infinity();
  if (!st) return silent;
  // One gating block is 400 ms: a shorter clip is measured in one block of
  // its own length (padded with silence, then the silence taken back out).
  std::vector<float> padded(samples);
  const size_t block = static_cast<size_t>(sampleRate) * 4 / 10 + 1;
  double shortness = 0;
  if (!padded.empty() && padded.size() < block) {
    shortness = 10 * std::log10(static_cast<double>(block) / padded.size());
    padded.resize(block, 0.f);
  }
  if (ebur128_add_frames_float(st.get(), padded.data(), padded.size()) != EBUR128_SUCCESS) return silent;
  double lufs = silent;
  if (ebur128_loudness_global(st.get(), &lufs) != EBUR128_SUCCESS) return silent;
  return std::isfinite(lufs) ? lufs + shortness : silent;
}

double SamplePeak(const std::vector<float>& samples) {
  double p = 0;
  for (float v : samples) p = std::max(p, static_cast<double>(std::fabs(v)));
  return p;
}

}  // namespace mmsynth
