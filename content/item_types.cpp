/*
 * Converts item kinds to and from their JSON text, and game types to their service and scene
 * names. Item kinds share one name table for both directions, while game types use switches and
 * convert one way only.
 */
#include "content/item_types.h"

#include <array>

namespace Marblemoor {

namespace {

// The position is the enum value, so the order must follow ItemType: StartPhoneme is 5 and
// therefore the sixth entry. A new kind needs its name here and a larger kItemKindCount.
constexpr std::array<std::string_view, kItemKindCount> kKindNames = {
    "Letter",       "Phoneme",    "Grapheme",      "Word",          "HighFrequency", "StartPhoneme",
    "EndPhoneme",   "MiddlePhoneme", "StartGrapheme", "FillWord",   "Sentence",      "Rhyming",
};

}  // namespace

std::string_view ItemTypeName(ItemType type) {
  const auto index = static_cast<int32_t>(type);
  // None is 12, equal to kItemKindCount, so it is turned away here along with negative and larger
  // values.
  if (index < 0 || index >= kItemKindCount) return {};
  return kKindNames[static_cast<std::size_t>(index)];
}

std::optional<ItemType> ParseItemType(std::string_view text) {
  for (int32_t i = 0; i < kItemKindCount; ++i) {
    if (kKindNames[static_cast<std::size_t>(i)] == text) return static_cast<ItemType>(i);
  }
  return std::nullopt;
}

ItemType ItemTypeFromText(std::string_view text) { return ParseItemType(text).value_or(ItemType::None); }

std::string_view GameTypeName(GameType type) {
  switch (type) {
    case GameType::Null: return "NULL";
    case GameType::Build: return "Build";
    case GameType::Match: return "Match";
    case GameType::Collect: return "Collect";
    case GameType::Identify: return "Identify";
    case GameType::TrueOrFalse: return "TrueOrFalse";
    case GameType::Segment: return "Segment";
    case GameType::Sorting: return "Sorting";
    case GameType::Pair: return "Pair";
    case GameType::Fill: return "Fill";
  }
  // Reached only by a value cast from an integer that matches no enumerator.
  return {};
}

std::string_view GameSceneName(GameType type) {
  switch (type) {
    case GameType::Build: return "Building";
    case GameType::Match: return "Matching";
    case GameType::Collect: return "Collection";
    case GameType::Identify: return "BubblePop";
    case GameType::TrueOrFalse: return "TrueOrFalse";
    case GameType::Sorting: return "Sorting";
    case GameType::Pair: return "Pairing";
    case GameType::Fill: return "Filling";
    case GameType::Null:
    case GameType::Segment: return {};
  }
  return {};
}

}  // namespace Marblemoor
