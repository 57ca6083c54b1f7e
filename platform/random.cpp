#include "platform/random.h"

namespace platform {

namespace {
std::mt19937_64& Gen() {
  static std::mt19937_64 g(12345);
  return g;
}
}  // namespace

void Random::Seed(uint64_t seed) { Gen().seed(seed); }

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  return std::uniform_int_distribution<int>(min, maxExclusive - 1)(Gen());
}

float Random::Range(float a, float b) {
  if (b <= a) return a;
  // Closed interval: draw on a fine integer grid so both ends can occur.
  constexpr uint64_t kSteps = 1u << 24;
  uint64_t k = std::uniform_int_distribution<uint64_t>(0, kSteps)(Gen());
  return a + (b - a) * static_cast<float>(static_cast<double>(k) / kSteps);
}

float Random::Value() { return Range(0.f, 1.f); }
std::mt19937_64& Random::Engine() { return Gen(); }
uint64_t Random::NextSeed() { return Gen()(); }

}  // namespace platform
