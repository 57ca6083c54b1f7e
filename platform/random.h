#pragma once
// The one injectable source of randomness. Seed it in tests for repeatable
// runs; by default it is seeded from the clock at start.
#include <cstdint>
#include <random>

namespace platform {

class Random {
 public:
  static void Seed(uint64_t seed);
  // Integer in [min, max); returns min when the range is empty.
  static int Range(int min, int maxExclusive);
  // Float in [a, b], ends included.
  static float Range(float a, float b);
  // Value in [0, 1].
  static float Value();
  // The shared generator, for shuffles.
  static std::mt19937_64& Engine();
  // A fresh seed drawn from the shared generator (for per-call generators).
  static uint64_t NextSeed();
};

}  // namespace platform
