#pragma once
// A grid of item buttons: the store's offer or the backpack's contents.
// The grid rebuilds its buttons from itemDictionary after every change;
// a backpack grid also counts its slots (five, five more per unit of each
// Storage item held; every Health item held takes one per unit) and fills
// the free ones with empty slots. Cells are laid out in pages of
// columns x rows.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/math.h"
#include "rewards/store/effect_type.h"
#include "service/player.h"

namespace Marblemoor {

class ItemButton;

class ItemGrid : public platform::ComponentOf<ItemGrid> {
 public:
  static constexpr int kBaseInventoryLimit = 5;
  static constexpr int kSlotsPerStorageUnit = 5;

  platform::Ref<platform::Object> itemButtonTemplate;
  platform::Ref<platform::Object> emptyItemButtonTemplate;
  bool isStore = false;
  bool isBookBag = false;  // books are listed
  // Item id -> item record, in insertion order.
  Lumora::API::StoreItemMap itemDictionary;
  std::map<std::string, EffectType> effectTypes = EffectTypes();
  int32_t inventorySize = 0;
  int32_t inventoryLimit = kBaseInventoryLimit;
  platform::Ref<ItemGrid> inventory;  // a store grid's backpack
  EffectType effectFilter = EffectType::None;

  // Layout of the cells, in canvas units.
  int columns = 5;
  int rows = 2;
  platform::Vec2 cellSize{300, 330};
  platform::Vec2 spacing{36, 36};
  int page = 0;
  // Runs after every rebuild and page change (the page arrows follow it).
  std::function<void()> onLayout;

  void UpdateItems();
  void ForceStartInventory(bool force);
  void UpdateItemsByEffect(const std::string& effect);
  void AddItem(const std::string& id, nlohmann::json record);
  void RemoveItem(const std::string& id);
  bool HasItem(const std::string& id);
  bool IsInventoryFull() const { return inventorySize >= inventoryLimit; }

  // The item buttons now in the grid, in order (empty slots left out).
  std::vector<ItemButton*> Buttons() const;
  // Every cell, empty slots included.
  size_t CellCount() const;
  int PageCount() const;
  void ShowPage(int index);

 protected:
  void Start() override;

 private:
  void LoadPlayerItems();
  void Layout();
};

}  // namespace Marblemoor
