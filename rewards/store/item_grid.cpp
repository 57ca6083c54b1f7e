/*
 * Keeps the child cells of a store or backpack grid in line with its item map. Loading, adding,
 * removing and filtering all end in UpdateItems, which clears the children, counts the slots,
 * spawns and fills the cells, and leaves their placing to Layout. A store grid also asks its
 * backpack grid, through inventory, which Storage items are owned, and hands that backpack to its
 * buttons so they can test for room. Code that edits itemDictionary directly has to call
 * UpdateItems itself.
 */
#include "rewards/store/item_grid.h"
#include "rewards/store/record_fields.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/ui.h"
#include "rewards/store/item_button.h"
#include "rewards/store/store_pictures.h"

namespace Marblemoor {

using namespace platform;
using nlohmann::json;

namespace {

using RecordFields::IntegerField;
using RecordFields::TextField;

// Tells an absent count from a count of 0, which IntegerField with a fallback of 0 could not.
bool HasQuantity(const json& record) {
  auto it = record.find("itemQuantity");
  return it != record.end() && it->is_number_integer();
}

}  // namespace

void ItemGrid::Start() {
  if (isStore) {
    itemDictionary = Lumora::API::Player::GetStoreItems();
    UpdateItems();
  } else {
    ForceStartInventory(false);
    UpdateItemsByEffect("Book");
  }
  // Cleared without a rebuild, so the cells just listed stay on show until the next one.
  effectFilter = EffectType::None;
}

void ItemGrid::UpdateItems() {
  inventorySize = 0;
  inventoryLimit = kBaseInventoryLimit;
  // The children are listed before any is destroyed, so the walk does not depend on how Destroy
  // alters the child list.
  std::vector<Object*> old;
  for (size_t i = 0; i < object().childCount(); ++i) old.push_back(object().child(i));
  for (Object* o : old) engine().Destroy(o);

  for (const auto& [id, record] : itemDictionary) {
    const auto type = effectTypes.find(TextField(record, "effectType"));
    if (type == effectTypes.end()) continue;  // not an effect the store knows
    const EffectType effect = type->second;
    if (!isBookBag && effect == EffectType::Book) continue;
    if (!isStore) {
      // Storage enlarges the backpack once per record; Health items take a
      // slot per unit; books never take one.
      if (effect == EffectType::Storage) {
        inventoryLimit += kSlotsPerStorageUnit * static_cast<int32_t>(IntegerField(record, "effectQuantity", 0));
      } else if (effect != EffectType::Book) {
        inventorySize += static_cast<int32_t>(IntegerField(record, "itemQuantity", 0));
      }
    }
    // The filter comes after the slot counting on purpose: items it hides still fill the backpack.
    // Filtering first would make a full backpack look as if it had room.
    if (effectFilter != EffectType::None && effectFilter != effect) {
      Log::Info(std::string("Effect ") + EffectTypeName(effectFilter));
      continue;
    }
    if (!itemButtonTemplate) continue;
    Object* cell = engine().Spawn(*itemButtonTemplate, &object());
    cell->SetLocalScale({1, 1, 1});
    auto* button = cell->GetComponent<ItemButton>();
    if (!button) continue;
    // Each Storage cell goes to the front, so of two the later one in the map stands first.
    if (effect == EffectType::Storage) cell->SetAsFirstSibling();
    // HasItem may load and rebuild the backpack grid. The flag must be set before SetButton, whose
    // redraw reads it.
    if (isStore && effect == EffectType::Storage && inventory) button->itemPurchased = inventory->HasItem(id);
    button->isStore = isStore;
    button->inventory = inventory ? inventory : MakeRef(this);
    // The default count goes into a copy, so the map keeps the record as it was loaded.
    json shown = record;
    if (!HasQuantity(shown)) shown["itemQuantity"] = 1;
    std::shared_ptr<const Sprite> picture;
    const std::string imgSrc = TextField(record, "imgSrc");
    const bool remote = record.value("s3", false) == true;
    if (!remote && !imgSrc.empty()) picture = StorePictures::BuiltIn(imgSrc, effect == EffectType::Book);
    button->SetButton(shown, picture);
    // Comes after SetButton because a cached picture is handed over at once, and that redraws the
    // button from the itemJSON SetButton stored.
    if (remote) StorePictures::Fetch(engine(), imgSrc, MakeRef(button));
  }

  // With one Storage item of effectQuantity 2 the limit is 5 + 10 = 15; a Health item held three
  // times takes 3 slots, so 12 empty ones are added.
  if (!isStore && inventorySize < inventoryLimit && emptyItemButtonTemplate) {
    for (int32_t i = inventorySize; i < inventoryLimit; ++i) {
      Object* slot = engine().Spawn(*emptyItemButtonTemplate, &object());
      slot->SetLocalScale({1, 1, 1});
      if (auto* b = slot->GetComponent<Button>()) b->interactable = false;
    }
  }
  Layout();
}

void ItemGrid::LoadPlayerItems() { itemDictionary = Lumora::API::Player::GetUserItems(); }

void ItemGrid::ForceStartInventory(bool force) {
  // An empty backpack is loaded again on each call, even without force.
  if (!itemDictionary.empty() && !force) return;
  LoadPlayerItems();
  UpdateItems();
}

// Choosing the active effect again switches the filter off: Health, then Health, ends at None.
// isBookBag follows the name alone, so books stay listed after a second "Book".
void ItemGrid::UpdateItemsByEffect(const std::string& effect) {
  isBookBag = effect == "Book";
  const EffectType chosen = EffectTypeOf(effect);
  effectFilter = effectFilter == chosen ? EffectType::None : chosen;
  UpdateItems();
}

// The new count comes from the map and overwrites the one in the given record: 2 held becomes 3,
// an item not yet held becomes 1.
void ItemGrid::AddItem(const std::string& id, json record) {
  auto it = itemDictionary.find(id);
  const int64_t count = it == itemDictionary.end() ? 1 : IntegerField(it->second, "itemQuantity", 0) + 1;
  record["itemQuantity"] = count;
  itemDictionary[id] = std::move(record);
  UpdateItems();
}

void ItemGrid::RemoveItem(const std::string& id) {
  auto it = itemDictionary.find(id);
  if (it == itemDictionary.end()) return;
  const int64_t count = IntegerField(it->second, "itemQuantity", 0);
  // The last unit removes the whole entry, so no cell with a count of 0 remains.
  if (count <= 1) {
    itemDictionary.erase(it);
  } else {
    it->second["itemQuantity"] = count - 1;
  }
  UpdateItems();
}

// A store may ask before the backpack has loaded, so an empty map is filled first, and its slots
// are counted by the rebuild.
bool ItemGrid::HasItem(const std::string& id) {
  if (itemDictionary.empty()) {
    LoadPlayerItems();
    if (!itemDictionary.empty()) UpdateItems();
  }
  return itemDictionary.find(id) != itemDictionary.end();
}

std::vector<ItemButton*> ItemGrid::Buttons() const {
  std::vector<ItemButton*> out;
  for (size_t i = 0; i < object().childCount(); ++i) {
    Object* cell = object().child(i);
    if (cell->destroyed()) continue;
    if (auto* b = cell->GetComponent<ItemButton>()) out.push_back(b);
  }
  return out;
}

size_t ItemGrid::CellCount() const {
  size_t n = 0;
  for (size_t i = 0; i < object().childCount(); ++i)
    if (!object().child(i)->destroyed()) ++n;
  return n;
}

int ItemGrid::PageCount() const {
  const int perPage = std::max(1, columns * rows);
  // Rounds up: with 10 cells a page, 11 cells give (11 + 9) / 10 = 2 pages. An empty grid still
  // has one page, which keeps the clamps on page valid.
  return std::max(1, static_cast<int>((CellCount() + perPage - 1) / perPage));
}

void ItemGrid::ShowPage(int index) {
  page = std::clamp(index, 0, PageCount() - 1);
  Layout();
}

void ItemGrid::Layout() {
  const int perPage = std::max(1, columns * rows);
  // A rebuild may leave fewer pages than before, so the current page is pulled back into range.
  page = std::clamp(page, 0, PageCount() - 1);
  int index = 0;
  for (size_t i = 0; i < object().childCount(); ++i) {
    Object* cell = object().child(i);
    // Cells destroyed by a rebuild may still be among the children; they must not use up a
    // position.
    if (cell->destroyed()) continue;
    const int onPage = index / perPage, at = index % perPage;
    ++index;
    cell->SetActive(onPage == page);
    auto* rect = RectTransform::Of(*cell);
    if (!rect) continue;
    // Positions are measured from the grid's centre. With the default sizes, cell 13 is on page 1
    // at position 3, so column 3 and row 0: x = (3 - 2) * 336 = 336 and y = 0.5 * 366 = 183.
    const int col = at % columns, row = at / columns;
    const float x = (col - (columns - 1) / 2.f) * (cellSize.x + spacing.x);
    const float y = ((rows - 1) / 2.f - row) * (cellSize.y + spacing.y);
    rect->Place({0.5f, 0.5f}, {x, y}, cellSize);
  }
  if (onLayout) onLayout();
}

}  // namespace Marblemoor
