#pragma once
// The kinds of learning item and the small enumerations that stage records
// and mini-games use with them. Each is stored as its integer value.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Marblemoor {

enum class ItemType : int32_t {
  Letter = 0,
  Phoneme = 1,
  Grapheme = 2,
  Word = 3,
  HighFrequency = 4,
  StartPhoneme = 5,
  EndPhoneme = 6,
  MiddlePhoneme = 7,
  StartGrapheme = 8,
  FillWord = 9,
  Sentence = 10,
  Rhyming = 11,
  None = 12,  // a stage record's value for a kind text it does not know
};

inline constexpr int kItemKindCount = 12;  // Letter .. Rhyming

// The item JSON "itemType" text of a kind ("Letter", "StartPhoneme", ...);
// empty for None and values outside the enumeration.
std::string_view ItemTypeName(ItemType type);
// The kind named by an "itemType" text (exact, case-sensitive); none when
// the text names none of the twelve kinds.
std::optional<ItemType> ParseItemType(std::string_view text);
// As ParseItemType, with ItemType::None for an unknown text.
ItemType ItemTypeFromText(std::string_view text);

// How an option's or answer's text is cased on screen.
enum class ItemCase : int32_t { Upper = 0, Lower = 1, AsIs = 2, Random = 3 };

// Which words are wanted: real ones, made-up ones, or both.
enum class Nonsense : int32_t { Real = 0, Nonsense = 1, Both = 2 };

// The mini-game of a stage. `Null` is the "no game" value (the name NULL is
// taken by the C library macro); Null and Segment have no mini-game.
enum class GameType : int32_t {
  Null = 0,
  Build = 1,
  Match = 2,
  Collect = 3,
  Identify = 4,
  TrueOrFalse = 5,
  Segment = 6,
  Sorting = 7,
  Pair = 8,
  Fill = 9,
};

// The value's name as it goes to the service ("Build", "TrueOrFalse", "NULL"
// for Null); empty for values outside the enumeration.
std::string_view GameTypeName(GameType type);

// The scene that plays a game type ("Building", "BubblePop", ...); empty for
// Null, Segment and values outside the enumeration.
std::string_view GameSceneName(GameType type);

// What an option (or the answer) shows or plays.
struct OptionContent {
  bool hasAudio = false;
  bool hasText = false;
  bool hasImage = false;
  bool hasPhoneme = false;
};

}  // namespace Marblemoor
