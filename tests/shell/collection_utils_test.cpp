/*
 * Checks the collection helpers: shuffling, random picks, random key order, sub-arrays, sums and
 * digit stripping. Two random sources are involved: the global platform one, used for member
 * picks, and the shuffle generator, which ReseedRng seeds from the global one. The fixture seeds
 * both before each test, so exact draws can be predicted by repeating a seed, while the fairness
 * tests count many draws and allow a tenth either way. The fixture also clears the log, because
 * several tests check which messages were or were not written.
 */
#include "shell/collection_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/random.h"

namespace {

using Lumora::UI::CollectionUtils;

enum class Colour { Red, Green, Blue };

}  // namespace

// randEnumOption takes its choices from this list, as the language cannot list the values of an
// enum by itself. The specialization has to stand outside the unnamed namespace, and before the
// first use with Colour.
template <>
struct Lumora::UI::EnumValues<Colour> {
  static constexpr std::array<Colour, 3> values{Colour::Red, Colour::Green, Colour::Blue};
};

namespace {

class CollectionUtilsTest : public ::testing::Test {
 protected:
  // Old messages are cleared because tests below count messages or require that none was written.
  // The echo is turned back on in TearDown, since that setting outlives the test.
  void SetUp() override {
    platform::Log::SetEcho(false);
    platform::Log::ClearRecent();
    Seed(20240611);
  }
  void TearDown() override { platform::Log::SetEcho(true); }

  // The order matters: ReseedRng takes its seed from the global source, so that source has to be
  // seeded first.
  static void Seed(uint64_t seed) {
    platform::Random::Seed(seed);
    CollectionUtils::ReseedRng();
  }
};

// The shuffle walk written out independently: bounds count, count-1, ... 2,
// each draw followed by a swap with the element at bound-1.
std::vector<int> ReferenceShuffle(std::vector<int> values, uint64_t generatorSeed) {
  std::mt19937_64 g(generatorSeed);
  // With ten values the first draw is from 0 to 9 and swaps with index 9, and the last is from 0
  // to 1 and swaps with index 1. A single value or none draws nothing.
  for (std::size_t bound = values.size(); bound > 1; --bound) {
    std::size_t k = std::uniform_int_distribution<std::size_t>(0, bound - 1)(g);
    std::swap(values[k], values[bound - 1]);
  }
  return values;
}

TEST_F(CollectionUtilsTest, ListShuffleFollowsTheWalkOnTheSharedGenerator) {
  platform::Random::Seed(7);
  const uint64_t generatorSeed = platform::Random::NextSeed();
  // The source is seeded with 7 twice: once to learn the seed it hands out next, and again so that
  // ReseedRng receives that same seed.
  platform::Random::Seed(7);
  CollectionUtils::ReseedRng();

  std::vector<int> values{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<int> expected = ReferenceShuffle(values, generatorSeed);
  CollectionUtils::Shuffle(values);
  EXPECT_EQ(values, expected);
}

TEST_F(CollectionUtilsTest, ArrayShuffleDrawsLikeTheListShuffle) {
  std::vector<int> list{1, 2, 3, 4, 5, 6, 7};
  std::array<int, 7> array{1, 2, 3, 4, 5, 6, 7};
  Seed(99);
  CollectionUtils::Shuffle(list);
  // Without seeding again, the array would be shuffled with the draws that follow the list's.
  Seed(99);
  CollectionUtils::Shuffle(array);
  EXPECT_TRUE(std::equal(list.begin(), list.end(), array.begin()));
}

TEST_F(CollectionUtilsTest, ShufflesLeaveTinyCollectionsAlone) {
  std::vector<int> empty;
  std::vector<int> one{42};
  std::array<std::string, 1> oneText{"a"};
  // Draws from a copy, so the shared generator stays where it is. The last line gives the same
  // number only if the three shuffles drew nothing.
  const uint64_t nextDraw = std::mt19937_64(CollectionUtils::rng())();
  CollectionUtils::Shuffle(empty);
  CollectionUtils::Shuffle(one);
  CollectionUtils::Shuffle(std::span<std::string>(oneText));
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(one, std::vector<int>{42});
  EXPECT_EQ(oneText[0], "a");
  // Nothing was drawn from the generator either.
  EXPECT_EQ(CollectionUtils::rng()(), nextDraw);
}

// Every permutation of three elements comes up about equally often, for the
// list walk and for the array walk (a walk that never leaves an element in
// place would miss some permutations entirely).
TEST_F(CollectionUtilsTest, ShufflesAreUniformOverPermutations) {
  constexpr int kTrials = 60000;
  std::map<std::vector<int>, int> listCounts;
  std::map<std::vector<int>, int> arrayCounts;
  for (int t = 0; t < kTrials; ++t) {
    std::vector<int> list{0, 1, 2};
    CollectionUtils::Shuffle(list);
    ++listCounts[list];
    // A raw array, whereas the test above passes a std::array.
    int array[3] = {0, 1, 2};
    CollectionUtils::Shuffle(array);
    ++arrayCounts[{array[0], array[1], array[2]}];
  }
  for (const auto* counts : {&listCounts, &arrayCounts}) {
    // Three elements have 3 * 2 * 1 = 6 orders, and each of them must turn up.
    ASSERT_EQ(counts->size(), 6u);
    for (const auto& [permutation, count] : *counts) {
      // Expects 10000 of each order and allows 1000 either way. Chance alone gives a spread of
      // roughly 91, so only a real bias goes beyond that.
      EXPECT_NEAR(count, kTrials / 6, kTrials / 60) << permutation[0] << permutation[1] << permutation[2];
    }
  }
}

TEST_F(CollectionUtilsTest, ShuffleSupportsProxyElements) {
  // Elements of vector<bool> are proxy objects and not bool references, so a swap through ordinary
  // references would not compile. The single true must be neither lost nor doubled.
  std::vector<bool> flags{true, false, false, false, false, false};
  CollectionUtils::Shuffle(flags);
  EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 1);
}

TEST_F(CollectionUtilsTest, RandomMemberDrawsFromTheGlobalSource) {
  const std::vector<std::string> list{"a", "b", "c", "d", "e"};
  const std::array<int, 5> array{10, 20, 30, 40, 50};
  for (int t = 0; t < 20; ++t) {
    // The source is seeded the same way before the expected draw and before each pick, so all
    // three use the same number. The result serves as an index into five elements, so 5 itself
    // must not come up.
    platform::Random::Seed(1000 + t);
    const int expectedIndex = platform::Random::Range(0, 5);
    platform::Random::Seed(1000 + t);
    EXPECT_EQ(CollectionUtils::RandomMemberOfList(list), list[expectedIndex]);
    platform::Random::Seed(1000 + t);
    EXPECT_EQ(CollectionUtils::RandomMemberOfArray(array), array[expectedIndex]);
  }
}

TEST_F(CollectionUtilsTest, RandomMemberIsUniform) {
  const std::vector<int> list{0, 1, 2, 3};
  std::array<int, 4> counts{};
  constexpr int kTrials = 40000;
  // Each value equals its own index, so the picked value can select its counter directly.
  for (int t = 0; t < kTrials; ++t) ++counts[CollectionUtils::RandomMemberOfList(list)];
  for (int count : counts) EXPECT_NEAR(count, kTrials / 4, kTrials / 40);
}

TEST_F(CollectionUtilsTest, RandomMemberOfNothingLogsAndGivesTheEmptyValue) {
  const std::vector<int> noInts;
  const std::vector<std::string> noTexts;
  const std::vector<std::shared_ptr<int>> noObjects;
  const std::vector<int>* nullList = nullptr;
  const std::array<int, 3>* nullArray = nullptr;

  // A null pointer is treated like an empty collection. The result is the empty value of the
  // element type: 0, "" or a null pointer.
  EXPECT_EQ(CollectionUtils::RandomMemberOfList(noInts), 0);
  EXPECT_EQ(CollectionUtils::RandomMemberOfArray(noTexts), "");
  EXPECT_EQ(CollectionUtils::RandomMemberOfList(noObjects), nullptr);
  EXPECT_EQ(CollectionUtils::RandomMemberOfList(nullList), 0);
  EXPECT_EQ(CollectionUtils::RandomMemberOfArray(nullArray), 0);

  int messages = 0;
  for (const auto& entry : platform::Log::Recent()) {
    // Compares the whole text, so rewording the message breaks this count. Five calls above must
    // give five messages.
    if (entry.text == "The specified collection is null, or its length is zero.") ++messages;
  }
  EXPECT_EQ(messages, 5);
}

TEST_F(CollectionUtilsTest, RandEnumOptionGivesEachValueEqualChance) {
  std::map<Colour, int> counts;
  constexpr int kTrials = 30000;
  for (int t = 0; t < kTrials; ++t) ++counts[CollectionUtils::randEnumOption<Colour>()];
  ASSERT_EQ(counts.size(), 3u);
  // 10000 of each colour, give or take 1000.
  for (const auto& [value, count] : counts) EXPECT_NEAR(count, kTrials / 3, kTrials / 30);
}

TEST_F(CollectionUtilsTest, RandEnumOptionUsesAFreshGeneratorNotTheShuffleOne) {
  Seed(3);
  // Again drawn from a copy, so that the final draw shows whether the ten picks moved the shuffle
  // generator.
  const uint64_t nextShuffleDraw = std::mt19937_64(CollectionUtils::rng())();
  for (int t = 0; t < 10; ++t) CollectionUtils::randEnumOption<Colour>();
  EXPECT_EQ(CollectionUtils::rng()(), nextShuffleDraw);
}

TEST_F(CollectionUtilsTest, RandomKeysYieldsEveryKeyOnceInAFreshOrderPerEnumeration) {
  std::unordered_map<std::string, int> dictionary;
  for (int i = 0; i < 8; ++i) dictionary["k" + std::to_string(i)] = i;
  // The sequence reads the map when it is enumerated, not when it is made, so the map must outlive
  // it.
  auto keys = CollectionUtils::RandomKeys(dictionary);

  // Lazy: a key added after the sequence was made is still enumerated.
  dictionary["late"] = 99;

  std::vector<std::string> first(keys.begin(), keys.end());
  // A multiset keeps duplicates, so 9 entries with each key counted once rules out both repeats
  // and gaps: eight keys plus "late".
  std::multiset<std::string> seen(first.begin(), first.end());
  EXPECT_EQ(seen.size(), 9u);
  for (const auto& [key, value] : dictionary) EXPECT_EQ(seen.count(key), 1u) << key;

  // A fresh order can equal the first by chance, about once in 362880 for nine keys, so up to ten
  // enumerations are tried before the test fails.
  bool orderChanged = false;
  for (int t = 0; t < 10 && !orderChanged; ++t) {
    std::vector<std::string> again(keys.begin(), keys.end());
    EXPECT_EQ(std::multiset<std::string>(again.begin(), again.end()), seen);
    orderChanged = again != first;
  }
  EXPECT_TRUE(orderChanged);
}

TEST_F(CollectionUtilsTest, RandomKeysEnumerationKeepsTheKeysOfItsStart) {
  std::map<int, int> dictionary{{1, 1}, {2, 2}, {3, 3}};
  auto keys = CollectionUtils::RandomKeys(dictionary);
  std::set<int> seen;
  // The keys are gathered when the loop begins. The keys 101 to 103 added on the way are therefore
  // not visited, and erasing the current key does not end the loop early.
  for (int key : keys) {
    seen.insert(key);
    dictionary.erase(key);   // changing the map mid-way does not disturb
    dictionary[key + 100] = 0;  // the enumeration already under way
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

TEST_F(CollectionUtilsTest, RandomKeysOfAnEmptyMapYieldsNothing) {
  std::map<int, int> empty;
  auto keys = CollectionUtils::RandomKeys(empty);
  EXPECT_TRUE(keys.begin() == keys.end());
}

TEST_F(CollectionUtilsTest, JoinArraysKeepsBothInOrder) {
  EXPECT_EQ(CollectionUtils::JoinArrays(std::vector<int>{1, 2}, std::vector<int>{3}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(CollectionUtils::JoinArrays(std::vector<int>{}, std::vector<int>{}), std::vector<int>{});
}

// For a shared array, a length of at least its size returns the same object, so a change through
// one pointer shows through the other. A smaller length makes a new array and leaves the old one
// whole.
TEST_F(CollectionUtilsTest, SubArrayOfAtLeastTheLengthIsTheSameArray) {
  auto array = std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3});
  EXPECT_EQ(CollectionUtils::SubArray(array, 3).get(), array.get());
  EXPECT_EQ(CollectionUtils::SubArray(array, 10).get(), array.get());
  auto shorter = CollectionUtils::SubArray(array, 2);
  EXPECT_NE(shorter.get(), array.get());
  EXPECT_EQ(*shorter, (std::vector<int>{1, 2}));
  EXPECT_EQ(*array, (std::vector<int>{1, 2, 3}));
}

TEST_F(CollectionUtilsTest, SubArrayRanges) {
  const std::vector<int> array{10, 20, 30, 40, 50};
  // One number is a length from the start; two are a start and an end that is not included, so 1
  // and 4 give the elements at 1, 2 and 3.
  EXPECT_EQ(CollectionUtils::SubArray(array, 2), (std::vector<int>{10, 20}));
  EXPECT_EQ(CollectionUtils::SubArray(array, 9), array);
  EXPECT_EQ(CollectionUtils::SubArray(array, 1, 4), (std::vector<int>{20, 30, 40}));
  EXPECT_TRUE(CollectionUtils::SubArray(array, 3, 3).empty());
  // Asking for 9 of 5 elements is an ordinary request for everything, not a bad bound, and so logs
  // no warning.
  EXPECT_FALSE(platform::Log::Contains("clamped"));
}

TEST_F(CollectionUtilsTest, BadBoundsAreClampedWithAWarning) {
  const std::vector<int> array{1, 2, 3};
  // The end 7 is cut to 3, which leaves only the element at index 2.
  EXPECT_EQ(CollectionUtils::SubArray(array, 2, 7), (std::vector<int>{3}));
  EXPECT_TRUE(CollectionUtils::SubArray(array, 5, 1).empty());
  // The end 9 is cut to 3 as well, so the sum is 2 + 3.
  EXPECT_EQ(CollectionUtils::SumArray(std::vector<int>{1, 2, 3}, 1, 9), 5);
  EXPECT_TRUE(platform::Log::Contains("clamped"));
}

TEST_F(CollectionUtilsTest, SumArray) {
  const std::vector<int> ints{1, 2, 3, 4};
  EXPECT_EQ(CollectionUtils::SumArray(ints), 10);
  EXPECT_EQ(CollectionUtils::SumArray(ints, 1, 3), 5);
  EXPECT_EQ(CollectionUtils::SumArray(ints, 2, 2), 0);
  EXPECT_FLOAT_EQ(CollectionUtils::SumArray(std::vector<float>{0.5f, 0.25f, 2.f}, 0, 2), 0.75f);
  EXPECT_DOUBLE_EQ(CollectionUtils::SumArray(std::vector<double>{1.5, 2.5, 4.0}, 1, 3), 6.5);
  // Totals beyond 32 bits are kept whole.
  const std::vector<int> big{2000000000, 2000000000, 2000000000};
  // A 32-bit int ends at 2147483647, so the total has to be widened before the second addition.
  EXPECT_EQ(CollectionUtils::SumArray(big), 6000000000LL);
}

TEST_F(CollectionUtilsTest, Difference2DIgnoresDepth) {
  // Sides 3 and 4 give 5. With the depth difference of 12 counted in, it would be 13.
  EXPECT_FLOAT_EQ(CollectionUtils::diffrence2D({0, 0, 5}, {3, 4, -7}), 5.f);
  EXPECT_FLOAT_EQ(CollectionUtils::diffrence2D({1, 1, 0}, {1, 1, 100}), 0.f);
}

TEST_F(CollectionUtilsTest, ClearInts) {
  EXPECT_EQ(CollectionUtils::ClearInts("ab1c2"), "abc");
  EXPECT_EQ(CollectionUtils::ClearInts("0123456789"), "");
  // Only digits are removed; signs, blanks and points stay.
  EXPECT_EQ(CollectionUtils::ClearInts("-+ .x"), "-+ .x");
  // The literal is split before the 7, which would otherwise be read as part of the hex escape.
  // The bytes of both letters must pass through unchanged.
  EXPECT_EQ(CollectionUtils::ClearInts("\xc3\xa9" "7\xc3\xbc"), "\xc3\xa9\xc3\xbc");  // é7ü
}

TEST_F(CollectionUtilsTest, ListContainsWithoutInt) {
  // Digits are removed from both sides before comparing, so "cat2" and "ca1t" both become "cat".
  EXPECT_TRUE(CollectionUtils::ListContainsWithoutInt("cat2", {"ca1t", "dog"}));
  EXPECT_TRUE(CollectionUtils::ListContainsWithoutInt("dog", {"ca1t", "d0o9g"}));
  // What remains must match exactly: case counts, and neither a longer nor a shorter word will do.
  EXPECT_FALSE(CollectionUtils::ListContainsWithoutInt("Cat", {"cat"}));
  EXPECT_FALSE(CollectionUtils::ListContainsWithoutInt("cat", {"cats", "ca"}));
  EXPECT_FALSE(CollectionUtils::ListContainsWithoutInt("cat", {}));
  EXPECT_TRUE(CollectionUtils::ListContainsWithoutInt("12", {"abc", "3"}));  // both clean to ""
}

}  // namespace
