#pragma once
// Shuffles, uniform random picks and small array helpers used by the
// mini-games.
//
// Randomness: `rng()` is the shared shuffle generator, made on first use and
// seeded from platform::Random (which is clock-seeded unless a test seeded
// it). Only the Shuffle operations and RandomKeys draw from it. Random picks
// of one member use platform::Random directly; randEnumOption makes a fresh
// generator per call.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/random.h"

namespace Lumora::UI {

// Specialise with `static constexpr std::array<E, N> values{...}` listing an
// enumeration's declared values, so randEnumOption<E>() can pick among them.
template <class E>
struct EnumValues;

template <class Map>
class RandomKeySequence;

class CollectionUtils {
 public:
  using Generator = std::mt19937_64;

  static constexpr std::string_view kEmptyCollectionMessage =
      "The specified collection is null, or its length is zero.";

  // The shared shuffle generator, created the first time it is needed.
  static Generator& rng();
  // Replaces the shuffle generator with one seeded from platform::Random;
  // tests call it after seeding platform::Random for repeatable shuffles.
  static void ReseedRng();

  // Uniform Fisher-Yates over a list: while n > 1, draw k in [0, n), then
  // n -= 1 and swap elements k and n.
  template <class T, class Alloc>
  static void Shuffle(std::vector<T, Alloc>& list) {
    Generator& g = rng();
    std::size_t n = list.size();
    while (n > 1) {
      std::size_t k = Draw(g, n);
      --n;
      std::iter_swap(list.begin() + static_cast<std::ptrdiff_t>(k),
                     list.begin() + static_cast<std::ptrdiff_t>(n));
    }
  }

  // The same walk over an array, from the top index: for i = m-1 .. 1 draw
  // k in [0, i] and swap elements i and k.
  template <class T>
  static void Shuffle(std::span<T> array) {
    if (array.size() < 2) return;
    Generator& g = rng();
    for (std::size_t i = array.size() - 1; i >= 1; --i) {
      std::size_t k = Draw(g, i + 1);
      std::iter_swap(array.begin() + static_cast<std::ptrdiff_t>(i),
                     array.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  template <class T, std::size_t N>
  static void Shuffle(std::array<T, N>& array) { Shuffle(std::span<T>(array)); }
  template <class T, std::size_t N>
  static void Shuffle(T (&array)[N]) { Shuffle(std::span<T>(array)); }

  // One member chosen uniformly with platform::Random. A null or empty
  // collection logs kEmptyCollectionMessage and yields the empty value.
  template <std::ranges::random_access_range R>
  static std::ranges::range_value_t<R> RandomMemberOfArray(const R& array) {
    return PickMember(array);
  }
  template <std::ranges::random_access_range R>
  static std::ranges::range_value_t<R> RandomMemberOfArray(const R* array) {
    if (array == nullptr) return EmptyCollection<std::ranges::range_value_t<R>>();
    return PickMember(*array);
  }
  template <std::ranges::random_access_range R>
  static std::ranges::range_value_t<R> RandomMemberOfList(const R& list) {
    return PickMember(list);
  }
  template <std::ranges::random_access_range R>
  static std::ranges::range_value_t<R> RandomMemberOfList(const R* list) {
    if (list == nullptr) return EmptyCollection<std::ranges::range_value_t<R>>();
    return PickMember(*list);
  }

  // One of the given values, uniformly, from a fresh generator per call.
  template <class E, std::size_t N>
  static E randEnumOption(const std::array<E, N>& values) {
    if constexpr (N == 0) {
      return E{};
    } else {
      Generator fresh(platform::Random::NextSeed());
      return values[Draw(fresh, N)];
    }
  }
  // One of an enumeration's declared values (see EnumValues).
  template <class E>
  static E randEnumOption() {
    return randEnumOption(EnumValues<E>::values);
  }

  // Every key of the map once, in a random order. Lazy: each enumeration
  // (each begin()) copies the keys present at that moment and shuffles them
  // with rng(). The map must outlive the sequence.
  template <class Map>
  static RandomKeySequence<Map> RandomKeys(const Map& dictionary) {
    return RandomKeySequence<Map>(dictionary);
  }

  // A new array holding all of a, then all of b.
  template <class T>
  static std::vector<T> JoinArrays(const std::vector<T>& a, const std::vector<T>& b) {
    std::vector<T> joined;
    joined.reserve(a.size() + b.size());
    joined.insert(joined.end(), a.begin(), a.end());
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
  }

  // The first `length` elements. For a shared array, a length not less than
  // its size gives back the very same array, not a copy.
  template <class T>
  static std::shared_ptr<std::vector<T>> SubArray(const std::shared_ptr<std::vector<T>>& array,
                                                  std::size_t length) {
    if (!array || length >= array->size()) return array;
    return std::make_shared<std::vector<T>>(array->begin(),
                                            array->begin() + static_cast<std::ptrdiff_t>(length));
  }
  template <class T>
  static std::vector<T> SubArray(const std::vector<T>& array, std::size_t length) {
    length = std::min(length, array.size());
    return std::vector<T>(array.begin(), array.begin() + static_cast<std::ptrdiff_t>(length));
  }
  // Elements [start, end) in a new array. Bounds outside 0 <= start <= end
  // <= size are clamped into it (with a warning) rather than read past.
  template <class T>
  static std::vector<T> SubArray(const std::vector<T>& array, std::size_t start, std::size_t end) {
    ClampBounds("SubArray", array.size(), start, end);
    return std::vector<T>(array.begin() + static_cast<std::ptrdiff_t>(start),
                          array.begin() + static_cast<std::ptrdiff_t>(end));
  }

  // Sums. The integer sums are 64-bit so that no total can overflow; the
  // ranged forms sum [start, end) with the same clamping as SubArray.
  static int64_t SumArray(std::span<const int> array);
  static int64_t SumArray(std::span<const int> array, std::size_t start, std::size_t end);
  static float SumArray(std::span<const float> array, std::size_t start, std::size_t end);
  static double SumArray(std::span<const double> array, std::size_t start, std::size_t end);

  // Distance in the x-y plane; z is ignored.
  static float diffrence2D(platform::Vec3 a, platform::Vec3 b);

  // The text without its decimal digits 0-9; everything else keeps its order.
  static std::string ClearInts(std::string_view text);
  // True when some entry equals the text once both have had ClearInts
  // applied (byte-wise, case-sensitive). The whole list is scanned.
  static bool ListContainsWithoutInt(std::string_view text, const std::vector<std::string>& list);

 private:
  template <class G>
  static std::size_t Draw(G& generator, std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(generator);
  }

  template <class R>
  static std::ranges::range_value_t<R> PickMember(const R& collection) {
    const auto count = std::ranges::size(collection);
    if (count == 0) return EmptyCollection<std::ranges::range_value_t<R>>();
    const int index = platform::Random::Range(0, static_cast<int>(count));
    return std::ranges::begin(collection)[index];
  }

  template <class T>
  static T EmptyCollection() {
    LogEmptyCollection();
    return T{};
  }

  static void LogEmptyCollection();
  static void ClampBounds(std::string_view operation, std::size_t size, std::size_t& start,
                          std::size_t& end);
};

template <class Map>
class RandomKeySequence {
 public:
  using Key = typename Map::key_type;

  class iterator {
   public:
    using value_type = Key;
    using difference_type = std::ptrdiff_t;
    using reference = const Key&;
    using pointer = const Key*;
    using iterator_category = std::input_iterator_tag;

    iterator() = default;
    iterator(std::shared_ptr<const std::vector<Key>> keys, std::size_t count)
        : keys_(std::move(keys)), count_(count) {}

    const Key& operator*() const { return (*keys_)[pos_]; }
    const Key* operator->() const { return &(*keys_)[pos_]; }
    iterator& operator++() {
      ++pos_;
      return *this;
    }
    void operator++(int) { ++pos_; }
    // Every finished iterator equals end().
    friend bool operator==(const iterator& a, const iterator& b) {
      if (a.Done() || b.Done()) return a.Done() == b.Done();
      return a.keys_ == b.keys_ && a.pos_ == b.pos_;
    }

   private:
    bool Done() const { return pos_ >= count_; }

    std::shared_ptr<const std::vector<Key>> keys_;
    std::size_t count_ = 0;
    std::size_t pos_ = 0;
  };

  explicit RandomKeySequence(const Map& dictionary) : map_(&dictionary) {}

  iterator begin() const {
    auto keys = std::make_shared<std::vector<Key>>();
    keys->reserve(map_->size());
    for (const auto& entry : *map_) keys->push_back(entry.first);
    const std::size_t count = map_->size();
    CollectionUtils::Shuffle(*keys);
    return iterator(std::move(keys), count);
  }
  iterator end() const { return {}; }

 private:
  const Map* map_;
};

}  // namespace Lumora::UI
