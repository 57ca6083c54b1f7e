#pragma once
// 16-bit PCM mono WAV files.
#include <string>
#include <vector>

namespace mmsynth {

// Writes samples in [-1, 1] (clipped) as 16-bit mono PCM; false on an I/O error.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate);

// Reads a 16-bit mono PCM WAV back (for tests); empty on any other format.
std::vector<float> ReadWav(const std::string& path, int* sampleRate = nullptr);

}  // namespace mmsynth
