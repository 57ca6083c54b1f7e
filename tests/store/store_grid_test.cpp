// The grids of the store and the backpack: slot counting, the order of the
// cells, what a store cell says when it cannot be bought, and the filters.
#include <gtest/gtest.h>

#include "platform/image.h"
#include "tests/store/store_fixture.h"

namespace {

using Marblemoor::EffectType;
using Marblemoor::ItemButton;
using storetest::json;

class StoreGridTest : public storetest::StoreFixture {};

// Without storage there are 5 slots and each unit of storage adds 5, so bag2, worth two units,
// gives 15. Three hearts fill 3 of them and the bag itself fills none. That leaves 12 empty cells,
// plus one cell for each of the two items: 14.
TEST_F(StoreGridTest, StorageWidensTheBackpackAndHeartsTakeASlotEach) {
  SignIn(0, {{"bag2", 1}, {"heart1", 3}});
  OpenBackpack();
  Marblemoor::ItemGrid& bag = Bag();
  bag.UpdateItemsByEffect("Health");  // hearts only...
  bag.UpdateItemsByEffect("Health");  // ...and again: everything but books
  EXPECT_EQ(bag.inventoryLimit, 15);
  EXPECT_EQ(bag.inventorySize, 3);
  auto cells = bag.Buttons();
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0]->id, "bag2") << "Storage comes first";
  EXPECT_EQ(cells[1]->id, "heart1");
  EXPECT_EQ(cells[1]->quantityText->text, "X3");
  EXPECT_EQ(bag.CellCount(), 14u) << "two items and 12 empty slots";
  EXPECT_EQ(bag.PageCount(), 2);
  EXPECT_FALSE(cells[0]->quantityObject->activeSelf()) << "a bigger backpack shows no count";
}

// Although only books show at first, the stored filter is already None. The first "Health"
// therefore switches that filter on, and the second switches it off, which shows everything but
// books and not the opening view again.
TEST_F(StoreGridTest, TheBackpackOpensOnBooksAndTheFiltersToggle) {
  SignIn(0, {{"abc", 1}, {"heart1", 2}, {"bag1", 1}});
  OpenBackpack();
  Marblemoor::ItemGrid& bag = Bag();
  auto ids = [&] {
    std::vector<std::string> out;
    for (auto* b : bag.Buttons()) out.push_back(b->id);
    return out;
  };
  EXPECT_EQ(ids(), std::vector<std::string>{"abc"}) << "only books at first";
  EXPECT_EQ(bag.effectFilter, EffectType::None) << "the filter is reset without a rebuild";
  EXPECT_EQ(bag.inventorySize, 2) << "a book takes no slot";
  bag.UpdateItemsByEffect("Health");
  EXPECT_EQ(ids(), std::vector<std::string>{"heart1"});
  bag.UpdateItemsByEffect("Health");
  EXPECT_EQ(ids(), (std::vector<std::string>{"bag1", "heart1"})) << "every item except books";
  bag.UpdateItemsByEffect("Storage");
  EXPECT_EQ(ids(), std::vector<std::string>{"bag1"});
  // bag1 raises the limit to 10 and the two hidden hearts still take their slots, so 8 empty cells
  // follow the one bag.
  EXPECT_EQ(bag.CellCount(), 1u + 8u) << "empty slots show under every filter: 10 slots, 2 taken";
}

TEST_F(StoreGridTest, RecordsWithAnUnknownEffectAreLeftOut) {
  json offer = storetest::Offer();
  // Cheap, open from world 1 and well within the balance, so only its effect can keep it out of
  // the grid.
  offer.push_back(storetest::Item("magic", "Sparkle", 1, 10));
  SignIn(1000, json::object(), 1, offer);
  OpenStore();
  EXPECT_EQ(Cell(StoreGrid(), "magic"), nullptr);
  EXPECT_NE(Cell(StoreGrid(), "heart1"), nullptr);
  EXPECT_EQ(Cell(StoreGrid(), "abc"), nullptr) << "the store lists no books";
}

// What a store cell shows, one situation a row.
struct CellCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  int64_t balance;
  json held;
  int32_t latestWorld;
  const char* item;
  bool clickable;
  const char* coverText;  // null: the grey cover is hidden
  // Read only when coverText is set; rows without a cover leave it null.
  const char* coverPicture;
  const char* costText;
};

class StoreCellTest : public storetest::StoreFixture, public ::testing::WithParamInterface<CellCase> {};

TEST_P(StoreCellTest, ShowsWhyItCannotBeBought) {
  const CellCase& c = GetParam();
  SignIn(c.balance, c.held, c.latestWorld);
  OpenStore();
  ItemButton* cell = Cell(StoreGrid(), c.item);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->button->interactable, c.clickable);
  EXPECT_EQ(cell->disabled->activeSelf(), c.coverText != nullptr);
  if (c.coverText) {
    EXPECT_EQ(cell->disabledText->text, c.coverText);
    ASSERT_TRUE(cell->disabledImg->sprite);
    // Compares the sprites' names, so the cell may hold a different sprite object from the one
    // loaded here.
    EXPECT_EQ(cell->disabledImg->sprite->name, platform::LoadSpriteResource(c.coverPicture, 256)->name);
  }
  EXPECT_EQ(cell->costText->text, c.costText);
}

// Five hearts fill the 5 slots of a backpack without storage.
const json kFullBag = {{"heart1", 5}};

// The rows come in pairs around each limit: 150 against 149 Marbles, world 3 against world 2, and
// a full backpack that stops a heart but not storage. The last row is the odd one: it cannot be
// clicked yet has no cover, and a tick replaces the price.
INSTANTIATE_TEST_SUITE_P(
    Cells, StoreCellTest,
    ::testing::Values(
        CellCase{"ExactlyAffordable", 150, json::object(), 1, "heart1", true, nullptr, nullptr, "$150"},
        CellCase{"OneMarbleShort", 149, json::object(), 1, "heart1", false, "150", "Items/marble", "$150"},
        CellCase{"LockedByWorld", 1000, json::object(), 2, "heart2", false, "World 3", "Items/lockGold", "$275"},
        CellCase{"OpenFromItsWorld", 1000, json::object(), 3, "heart2", true, nullptr, nullptr, "$275"},
        CellCase{"HeartWithAFullBackpack", 1000, kFullBag, 1, "heart1", false, "Backpack Full", "Items/backpack",
                 "$150"},
        CellCase{"StorageWithAFullBackpack", 1000, kFullBag, 1, "bag2", true, nullptr, nullptr, "$900"},
        CellCase{"StorageHeldAlready", 1000, {{"bag2", 1}}, 1, "bag2", false, nullptr, nullptr, "\u2714"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
