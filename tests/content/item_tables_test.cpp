/*
 * Exercises ItemTables, which stores decoded items and finds them again by id, kind, level or the
 * sound they refer to. A fixture loads a small bank before each test, and tests about loading
 * itself start from an empty table instead. Results are mostly compared as lists of ids, so both
 * content and order are checked. Order matters because kind queries follow the order in which
 * levels were first filed, so rearranging the bank's rows can change expected results.
 */
#include "content/item_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"

namespace {

using namespace Marblemoor;
using nlohmann::json;
using testing_support::LogCapture;

// Reduces a result to its ids in order, which makes failures readable. The entries must be
// non-null.
template <class Kind>
std::vector<std::string> Ids(const ItemList<Kind>& items) {
  std::vector<std::string> ids;
  for (const auto& item : items) ids.push_back(item->ID);
  return ids;
}
using Ids_ = std::vector<std::string>;

// Builds a search key. The lookups are expected to work from the ID alone, so the other fields
// stay at their defaults.
PhonemeItem Phoneme(const std::string& id) {
  PhonemeItem phoneme;
  phoneme.ID = id;
  return phoneme;
}

class ItemTablesTest : public ::testing::Test {
 protected:
  // A small bank: phonemes, their graphemes over levels, sound-position
  // items, start graphemes and rhymes, with some nonsense entries.
  void SetUp() override {
    // Some rows are there to be left out: g-zz, sp-sip and r-zat are marked not real, and g-S
    // refers to "P-S", which differs from "p-s" in case. Rows without itemLevel take the decoder's
    // default of 999.
    tables.StoreLoadedItems(json::parse(R"([
      {"itemType": "Phoneme", "id": "p-s", "text": "s", "itemLevel": 1},
      {"itemType": "Phoneme", "id": "p-sh", "text": "sh", "itemLevel": 2},
      {"itemType": "Grapheme", "id": "g-ss", "phoneme": "p-s", "itemLevel": [3, 1]},
      {"itemType": "Grapheme", "id": "g-s", "phoneme": "p-s", "itemLevel": 1},
      {"itemType": "Grapheme", "id": "g-c", "phoneme": "p-s", "itemLevel": 5},
      {"itemType": "Grapheme", "id": "g-zz", "phoneme": "p-s", "itemLevel": 1, "isReal": false},
      {"itemType": "Grapheme", "id": "g-sh", "phoneme": "p-sh", "itemLevel": 2},
      {"itemType": "Grapheme", "id": "g-S", "phoneme": "P-S", "itemLevel": 1},
      {"itemType": "StartPhoneme", "id": "sp-sun", "phoneme": "p-s"},
      {"itemType": "StartPhoneme", "id": "sp-sip", "phoneme": "p-s", "isReal": false},
      {"itemType": "EndPhoneme", "id": "ep-bus", "phoneme": "p-s"},
      {"itemType": "MiddlePhoneme", "id": "mp-ash", "phoneme": "p-sh"},
      {"itemType": "StartGrapheme", "id": "sg-sun", "grapheme": "g-s"},
      {"itemType": "Rhyming", "id": "r-cat", "rhyme": "at", "group": 4},
      {"itemType": "Rhyming", "id": "r-hat", "rhyme": "at", "group": 4},
      {"itemType": "Rhyming", "id": "r-zat", "rhyme": "at", "group": 4, "isReal": false},
      {"itemType": "Rhyming", "id": "r-dog", "rhyme": "og", "group": 5}
    ])"));
  }
  // GoogleTest builds a new fixture for each test, so changes made by one test do not reach
  // another.
  ItemTables tables;
};

// Loading skips ids already present. Of the two rows, p-s is known and p-new is new, so two loads
// add one item in total.
TEST_F(ItemTablesTest, StoringTheSameArrayTwiceStoresEachItemOnce) {
  const json again = json::parse(R"([{"itemType": "Phoneme", "id": "p-s", "text": "changed"},
                                     {"itemType": "Phoneme", "id": "p-new"}])");
  const std::size_t before = tables.size();
  tables.StoreLoadedItems(again);
  tables.StoreLoadedItems(again);
  EXPECT_EQ(tables.size(), before + 1);
  EXPECT_EQ(tables.GetItem("p-s")->text, "s");  // the stored item stays
  EXPECT_EQ(Ids(tables.GetItems(ItemType::Phoneme, Nonsense::Real)), (Ids_{"p-s", "p-sh", "p-new"}));
}

// The decoder returns a plain item tagged Letter for an unknown kind, so storing whatever it
// returns would put nonsense among the letters. Such entries must be skipped.
TEST_F(ItemTablesTest, OnlyKnownKindsAreStored) {
  LogCapture log;
  ItemTables fresh;
  fresh.StoreLoadedItems(json::parse(R"([
      {"id": "no-kind", "text": "x"},
      {"itemType": "Banana", "id": "banana"},
      {"itemType": 4, "id": "number-kind"},
      "not an object",
      {"itemType": "Letter", "id": "a"}
  ])"));
  EXPECT_EQ(fresh.size(), 1u);
  EXPECT_NE(fresh.GetItem("a"), nullptr);
  EXPECT_EQ(fresh.GetItem("banana"), nullptr);
  EXPECT_EQ(fresh.GetItem("no-kind"), nullptr);
  fresh.StoreLoadedItems(json::object());  // not an array: a warning, nothing stored
  EXPECT_EQ(fresh.size(), 1u);
  EXPECT_GE(log.Problems(), 3);
}

// The duplicate must be absent from the list by kind too, not just from the lookup by id.
TEST_F(ItemTablesTest, AnIdTwiceInOneArrayKeepsTheFirstEntry) {
  ItemTables fresh;
  fresh.StoreLoadedItems(json::parse(R"([{"itemType": "Letter", "id": "a", "text": "first"},
                                          {"itemType": "Letter", "id": "a", "text": "second"}])"));
  EXPECT_EQ(fresh.GetItem("a")->text, "first");
  EXPECT_EQ(fresh.GetItems(ItemType::Letter, Nonsense::Real).size(), 1u);
}

TEST_F(ItemTablesTest, GetItemFindsById) {
  auto item = tables.GetItem("g-sh");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->type, ItemType::Grapheme);
  EXPECT_EQ(ItemAs<GraphemeItem>(item)->phoneme, "p-sh");
  // Ids match with exact case, and an unknown or empty id gives null.
  EXPECT_EQ(tables.GetItem("G-SH"), nullptr);
  EXPECT_EQ(tables.GetItem(""), nullptr);
}

TEST_F(ItemTablesTest, GetItemsWalksLevelsInFilingOrderEachItemOnce) {
  // Grapheme levels were filed as 3, 1, 5, 2: g-ss sits in 3 and 1 but is
  // taken once, where level 3 put it first.
  EXPECT_EQ(Ids(tables.GetItems(ItemType::Grapheme, Nonsense::Real)), (Ids_{"g-ss", "g-s", "g-S", "g-c", "g-sh"}));
  EXPECT_EQ(Ids(tables.GetItems(ItemType::Grapheme, Nonsense::Nonsense)), Ids_{"g-zz"});
  // Both joins the five real graphemes with the single nonsense one.
  EXPECT_EQ(tables.GetItems(ItemType::Grapheme, Nonsense::Both).size(), 6u);
  EXPECT_TRUE(tables.GetItems(ItemType::Sentence, Nonsense::Real).empty());
}

// Repeating a level in itemLevel must not make the item appear more than once.
TEST_F(ItemTablesTest, RepeatedLevelsFileAnItemOnce) {
  ItemTables fresh;
  fresh.StoreLoadedItems(json::parse(R"([{"itemType": "Letter", "id": "a", "itemLevel": [2, 2, 2]}])"));
  EXPECT_EQ(fresh.GetItems(ItemType::Letter, Nonsense::Both).size(), 1u);
}

// Store overwrites an existing id, unlike StoreLoadedItems, which keeps the old item. The
// replacement may even be of another kind. Comparing the pointers shows that the very object
// passed in is held.
TEST_F(ItemTablesTest, StoreReplacesTheIdEntry) {
  auto replacement = std::make_shared<LetterItem>();
  replacement->ID = "p-s";
  replacement->text = "new";
  tables.Store(replacement);
  EXPECT_EQ(tables.GetItem("p-s"), replacement);
}

// Drops g-zz as nonsense and g-S for its case. No match gives an empty optional, not an empty
// list.
TEST_F(ItemTablesTest, MatchingGraphemesAreRealAndMatchTheIdExactly) {
  auto graphemes = tables.GetMatchingGraphemes(Phoneme("p-s"));
  ASSERT_TRUE(graphemes.has_value());
  EXPECT_EQ(Ids(*graphemes), (Ids_{"g-ss", "g-s", "g-c"}));
  EXPECT_FALSE(tables.GetMatchingGraphemes(Phoneme("p-zh")).has_value());
}

// The level is an upper limit on where an item was first met, and the first match in filing order
// wins. At 1, g-ss is passed over because it was met at 3, leaving g-s. At 3, g-ss qualifies and
// comes first. At 0 nothing qualifies.
TEST_F(ItemTablesTest, MatchingGraphemeAtALevelSkipsThoseFirstMetLater) {
  // g-ss is first met at level 3, g-s at 1, g-c at 5.
  EXPECT_EQ(tables.GetMatchingGraphemes(Phoneme("p-s"), 1)->ID, "g-s");
  EXPECT_EQ(tables.GetMatchingGraphemes(Phoneme("p-s"), 3)->ID, "g-ss");
  EXPECT_EQ(tables.GetMatchingGraphemes(Phoneme("p-s"), 0), nullptr);
  EXPECT_EQ(tables.GetMatchingGraphemes(Phoneme("p-zh"), 9), nullptr);
}

// Each position has its own lookup, and nonsense such as sp-sip is left out. A phoneme used in one
// position gives an empty optional for another.
TEST_F(ItemTablesTest, SoundPositionAndStartGraphemeItems) {
  EXPECT_EQ(Ids(*tables.GetStartPhonemeItems(Phoneme("p-s"))), Ids_{"sp-sun"});
  EXPECT_EQ(Ids(*tables.GetEndPhonemeItems(Phoneme("p-s"))), Ids_{"ep-bus"});
  EXPECT_FALSE(tables.GetMiddlePhonemeItems(Phoneme("p-s")).has_value());
  EXPECT_EQ(Ids(*tables.GetMiddlePhonemeItems(Phoneme("p-sh"))), Ids_{"mp-ash"});
  EXPECT_FALSE(tables.GetEndPhonemeItems(Phoneme("p-sh")).has_value());

  GraphemeItem grapheme;
  grapheme.ID = "g-s";
  EXPECT_EQ(Ids(*tables.GetStartGraphemeItems(grapheme)), Ids_{"sg-sun"});
  // The grapheme g-c is in the bank, but no start item refers to it, so the result is empty.
  grapheme.ID = "g-c";
  EXPECT_FALSE(tables.GetStartGraphemeItems(grapheme).has_value());
}

// Group 4 holds three entries, of which r-zat is not real and is left out. An unused group number
// gives an empty optional.
TEST_F(ItemTablesTest, RhymingItemsOfAGroup) {
  EXPECT_EQ(Ids(*tables.GetRhymingItems(4)), (Ids_{"r-cat", "r-hat"}));
  EXPECT_EQ(Ids(*tables.GetRhymingItems(5)), Ids_{"r-dog"});
  EXPECT_FALSE(tables.GetRhymingItems(6).has_value());
}

}  // namespace
