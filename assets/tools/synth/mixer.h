#pragma once
// Mixes the tracks of a tune into mono samples at kSampleRate.
//
// A looping tune comes out exactly bars x beats long: every tail that runs
// past the end (notes and room) is folded back onto the start, and the mean
// is taken out, so the last sample leads into the first without a step.
// A one-shot keeps its tails and ends in silence.
#include <vector>

#include "note_table.h"
#include "voices.h"

namespace mmsynth {

// Number of samples of one loop of the tune.
size_t LoopSamples(const Tune& tune);

std::vector<float> Mix(const Tune& tune);

}  // namespace mmsynth
