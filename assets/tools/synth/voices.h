#pragma once
// Instrument voices: each renders one note, attack to the end of its tail.
#include <cstdint>
#include <string>
#include <vector>

namespace mmsynth {

inline constexpr int kSampleRate = 44100;

struct NoteRequest {
  double freq = 440.0;
  double seconds = 0.5;   // how long the note is held
  double velocity = 1.0;
  double release = -1.0;  // seconds after the hold; negative: the voice's own
  uint32_t seed = 1;      // noise seed, so every build renders the same samples
};

// Known instrument names, for error messages and tests.
const std::vector<std::string>& InstrumentNames();
bool IsInstrument(const std::string& name);

// Samples of one note at kSampleRate, starting at its attack. Throws
// std::invalid_argument for an unknown instrument.
std::vector<float> RenderNote(const std::string& instrument, const NoteRequest& note);

}  // namespace mmsynth
