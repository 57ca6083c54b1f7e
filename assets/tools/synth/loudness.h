#pragma once
// Integrated loudness (ITU-R BS.1770 / EBU R128: K-weighting, 400 ms blocks,
// absolute and relative gates) of mono samples, measured with libebur128.
#include <vector>

namespace mmsynth {

// LUFS of the samples; -inf for silence. A clip shorter than one 400 ms
// block is measured over its own length.
double IntegratedLoudness(const std::vector<float>& samples, int sampleRate);

// Largest absolute sample.
double SamplePeak(const std::vector<float>& samples);

}  // namespace mmsynth
