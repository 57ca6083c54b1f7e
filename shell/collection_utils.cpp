/*
 * Holds the parts of the collection helpers that need no template: the shared shuffle generator,
 * the bounds check behind the ranged operations, the sums, and the digit-blind text comparison.
 * The generator is created on demand and stays in use until it is reseeded. Ranged sums first pass
 * their bounds through ClampBounds, so their loops can index without further checks.
 */
#include "shell/collection_utils.h"

#include <cmath>
#include <memory>
#include <numeric>

#include "platform/log.h"

namespace Lumora::UI {

namespace {

// A function-local static is built on first call, so shuffling does not depend on the
// initialisation order of other globals.
std::unique_ptr<CollectionUtils::Generator>& SharedGenerator() {
  static std::unique_ptr<CollectionUtils::Generator> generator;
  return generator;
}

template <class T>
T SumRange(std::span<const T> array, std::size_t start, std::size_t end) {
  T total{};
  for (std::size_t i = start; i < end; ++i) total += array[i];
  return total;
}

}  // namespace

CollectionUtils::Generator& CollectionUtils::rng() {
  auto& generator = SharedGenerator();
  if (!generator) generator = std::make_unique<Generator>(platform::Random::NextSeed());
  return *generator;
}

// The old generator is destroyed here, so a reference obtained earlier from rng() must not be used
// afterwards.
void CollectionUtils::ReseedRng() {
  SharedGenerator() = std::make_unique<Generator>(platform::Random::NextSeed());
}

void CollectionUtils::LogEmptyCollection() { platform::Log::Info(kEmptyCollectionMessage); }

void CollectionUtils::ClampBounds(std::string_view operation, std::size_t size, std::size_t& start,
                                  std::size_t& end) {
  if (start <= end && end <= size) return;
  platform::Log::Warning("CollectionUtils." + std::string(operation) + ": range [" +
                         std::to_string(start) + ", " + std::to_string(end) +
                         ") is outside an array of " + std::to_string(size) + "; clamped");
  // Start is fixed first because std::clamp needs its lower bound not to exceed the upper. For
  // size 4, [2, 9) becomes [2, 4) and [5, 2) becomes the empty [4, 4).
  start = std::min(start, size);
  end = std::clamp(end, start, size);
}

int64_t CollectionUtils::SumArray(std::span<const int> array) {
  // The type of the initial value sets the type of the running total; a plain 0 would add in int.
  return std::accumulate(array.begin(), array.end(), int64_t{0});
}

int64_t CollectionUtils::SumArray(std::span<const int> array, std::size_t start, std::size_t end) {
  ClampBounds("SumArray", array.size(), start, end);
  int64_t total = 0;
  for (std::size_t i = start; i < end; ++i) total += array[i];
  return total;
}

float CollectionUtils::SumArray(std::span<const float> array, std::size_t start, std::size_t end) {
  ClampBounds("SumArray", array.size(), start, end);
  return SumRange(array, start, end);
}

double CollectionUtils::SumArray(std::span<const double> array, std::size_t start, std::size_t end) {
  ClampBounds("SumArray", array.size(), start, end);
  return SumRange(array, start, end);
}

float CollectionUtils::diffrence2D(platform::Vec3 a, platform::Vec3 b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

std::string CollectionUtils::ClearInts(std::string_view text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (char c : text) {
    // Bytes of multi-byte UTF-8 characters are never ASCII digits, so a
    // byte-wise walk keeps every other character intact.
    if (c < '0' || c > '9') cleaned.push_back(c);
  }
  return cleaned;
}

// "level3" matches "level12", since both reduce to "level". A text made only of digits reduces to
// nothing and matches an entry that is empty or all digits.
bool CollectionUtils::ListContainsWithoutInt(std::string_view text, const std::vector<std::string>& list) {
  const std::string wanted = ClearInts(text);
  bool found = false;
  for (const std::string& entry : list) {
    if (ClearInts(entry) == wanted) found = true;
  }
  return found;
}

}  // namespace Lumora::UI
