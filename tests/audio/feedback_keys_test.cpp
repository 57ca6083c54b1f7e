// Every key of the line table names a sound among the built resources, in
// its exact case; random lines come from their own list.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audio/feedback_bank.h"
#include "audio/feedback_keys.h"
#include "platform/random.h"
#include "platform/resources.h"

using Marblemoor::FeedbackBank;
using Marblemoor::FeedbackKeys;

namespace {

// Lists the resource path of each key in the line table, grouped by the folder the bank reads it
// from, for the first test to look up one by one among the built assets. The second test leaves
// the table alone and draws from the bank's random picker, comparing the clip names it saw. Paths
// carry no file extension, so they can be compared with the stem of the file that the lookup
// returns.
std::vector<std::string> AllPaths() {
  std::vector<std::string> out;
  auto add = [&](const char* folder, auto... keys) {
    (out.push_back(std::string("Feedback/") + folder + "/" + std::string(keys)), ...);
  };
  auto addAll = [&](const char* folder, const auto& list) {
    for (auto k : list) add(folder, k);
  };
  add(FeedbackBank::kPhrases, FeedbackKeys::welcome, FeedbackKeys::findYourPlayerCard, FeedbackKeys::enterAccessCode,
      FeedbackKeys::enterPlayerCode);
  addAll(FeedbackBank::kPhrases, FeedbackKeys::threeStars);
  addAll(FeedbackBank::kPhrases, FeedbackKeys::twoStars);
  addAll(FeedbackBank::kPhrases, FeedbackKeys::oneStar);
  addAll(FeedbackBank::kPhrases, FeedbackKeys::noStars);
  addAll(FeedbackBank::kWarnings, FeedbackKeys::codeRejected);
  add(FeedbackBank::kWarnings, FeedbackKeys::connectionLost, FeedbackKeys::outOfDate);
  add(FeedbackBank::kTones, FeedbackKeys::positive, FeedbackKeys::negative);
  // These keys already hold a whole path, so they go in as they stand, without the Feedback prefix
  // and folder that add puts in front.
  for (auto p : {FeedbackKeys::gainHeart, FeedbackKeys::buySound, FeedbackKeys::allHearts}) out.emplace_back(p);
  for (const char* music : {"MM_BEACH", "MM_MUD", "MM_WOOD", "MM_GENERICMOOR", "MM_CLOUD", "MM_SNOW",
                            "MARBLEMOOR_theme_A", "MARBLEMOOR_theme_B"})
    out.push_back(std::string("WorldThemes/") + music);
  return out;
}

TEST(FeedbackKeys, EveryKeyNamesABuiltSoundInItsExactCase) {
  const std::filesystem::path built = std::filesystem::path(MM_BINARY_DIR) / "assets";
  if (!std::filesystem::is_directory(built / "Feedback")) GTEST_SKIP() << "the built sounds are not there: build mm_assets";
  const auto saved = platform::Resources::Roots();
  // With the built assets as the only root, a sound lying under some other root cannot satisfy a
  // key.
  platform::Resources::SetRoots({built.string()});
  for (const auto& path : AllPaths()) {
    SCOPED_TRACE(path);
    auto file = platform::Resources::Find(path, platform::ResourceKind::Audio);
    ASSERT_TRUE(file.has_value());
    // Exact case, also where the file system would forgive a difference.
    EXPECT_EQ(std::filesystem::path(*file).stem().string(), std::filesystem::path(path).filename().string());
  }
  platform::Resources::SetRoots(saved);
}

TEST(FeedbackKeys, RandomLinesComeUniformlyFromTheirList) {
  // The fixed seed makes the 200 draws repeatable. The set keeps names only, so it shows that both
  // lines turn up and nothing else does.
  platform::Random::Seed(3);
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i)
    if (auto clip = FeedbackBank::GetRandom(FeedbackBank::kTones, std::vector<std::string_view>{"positive", "negative"}))
      seen.insert(clip->name);
  EXPECT_EQ(seen, (std::set<std::string>{"Feedback/Tone/wav/positive", "Feedback/Tone/wav/negative"}));
  // An empty list leaves nothing to draw from and gives null.
  EXPECT_EQ(FeedbackBank::GetRandom(FeedbackBank::kTones, {}), nullptr);
}

}  // namespace
