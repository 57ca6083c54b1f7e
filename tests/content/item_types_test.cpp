/*
 * Pins the numeric values and the texts of the content enumerations, so that a reordered or
 * renamed enumerator fails here. Item kinds are checked in both directions, from value to text and
 * back, through one table; game types are checked against the scene name each one yields. Unknown
 * texts and values outside the enumerations must give a fallback: an empty text, no value, or
 * None.
 */
#include "content/item_types.h"

#include <gtest/gtest.h>

namespace {

using namespace Marblemoor;

TEST(ItemTypesTest, KindTextsAndValues) {
  const std::pair<ItemType, const char*> table[] = {
      {ItemType::Letter, "Letter"},         {ItemType::Phoneme, "Phoneme"},
      {ItemType::Grapheme, "Grapheme"},     {ItemType::Word, "Word"},
      {ItemType::HighFrequency, "HighFrequency"}, {ItemType::StartPhoneme, "StartPhoneme"},
      {ItemType::EndPhoneme, "EndPhoneme"}, {ItemType::MiddlePhoneme, "MiddlePhoneme"},
      {ItemType::StartGrapheme, "StartGrapheme"}, {ItemType::FillWord, "FillWord"},
      {ItemType::Sentence, "Sentence"},     {ItemType::Rhyming, "Rhyming"},
  };
  // Counts up along the table, so the rows must stay in numeric order: Letter is 0, Phoneme 1, and
  // Rhyming in the twelfth row 11.
  int expectedValue = 0;
  for (const auto& [type, text] : table) {
    EXPECT_EQ(static_cast<int>(type), expectedValue++) << text;
    EXPECT_EQ(ItemTypeName(type), text);
    EXPECT_EQ(ParseItemType(text), type);
    EXPECT_EQ(ItemTypeFromText(text), type);
  }
  // None follows the named kinds, so a zero-initialised ItemType is Letter and not None.
  EXPECT_EQ(static_cast<int>(ItemType::None), 12);
}

TEST(ItemTypesTest, UnknownKindTexts) {
  // Matching is exact in case, spacing and length. "None" is refused as well, so ParseItemType
  // yields no value for it.
  for (const char* text : {"", "letter", "LETTER", "None", "Letter ", "Rhyme"}) {
    EXPECT_FALSE(ParseItemType(text).has_value()) << text;
    EXPECT_EQ(ItemTypeFromText(text), ItemType::None) << text;
  }
  EXPECT_EQ(ItemTypeName(ItemType::None), "");
  EXPECT_EQ(ItemTypeName(static_cast<ItemType>(-1)), "");
}

TEST(ItemTypesTest, SmallEnumerationsKeepTheirValues) {
  EXPECT_EQ(static_cast<int>(ItemCase::Upper), 0);
  EXPECT_EQ(static_cast<int>(ItemCase::Lower), 1);
  EXPECT_EQ(static_cast<int>(ItemCase::AsIs), 2);
  EXPECT_EQ(static_cast<int>(ItemCase::Random), 3);
  EXPECT_EQ(static_cast<int>(Nonsense::Real), 0);
  EXPECT_EQ(static_cast<int>(Nonsense::Nonsense), 1);
  EXPECT_EQ(static_cast<int>(Nonsense::Both), 2);
}

TEST(ItemTypesTest, GameTypesAndTheirScenes) {
  // Null and Segment have a value but no scene, so their name is empty.
  const std::tuple<GameType, int, const char*> table[] = {
      {GameType::Null, 0, ""},           {GameType::Build, 1, "Building"},
      {GameType::Match, 2, "Matching"},  {GameType::Collect, 3, "Collection"},
      {GameType::Identify, 4, "BubblePop"}, {GameType::TrueOrFalse, 5, "TrueOrFalse"},
      {GameType::Segment, 6, ""},        {GameType::Sorting, 7, "Sorting"},
      {GameType::Pair, 8, "Pairing"},    {GameType::Fill, 9, "Filling"},
  };
  for (const auto& [type, value, scene] : table) {
    EXPECT_EQ(static_cast<int>(type), value);
    EXPECT_EQ(GameSceneName(type), scene) << value;
  }
  EXPECT_EQ(GameSceneName(static_cast<GameType>(42)), "");
}

TEST(ItemTypesTest, OptionContentStartsEmpty) {
  const OptionContent content;
  EXPECT_FALSE(content.hasAudio || content.hasText || content.hasImage || content.hasPhoneme);
}

}  // namespace
