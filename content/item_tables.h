#pragma once
// The lookup tables of decoded items: by id, and by kind and level, with the
// queries that relate kinds to one another (the graphemes of a phoneme, the
// start/middle/end-sound items of a phoneme, the rhymes of a group).
//
// Items are shared: a query returns the stored objects themselves. Queries
// that gather related items give "nothing" (an empty optional) rather than
// an empty list when no item qualifies. Text comparisons are byte-wise and
// case-sensitive.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/item.h"
#include "content/item_media.h"

namespace Marblemoor {

template <class Kind>
using ItemList = std::vector<std::shared_ptr<Kind>>;

class ItemTables {
 public:
  // Decodes the items of the array that carry "itemType" and whose "id" is
  // not stored yet, then files each under its id and under each of its
  // levels. Kinds outside the twelve are skipped. An id that appears twice in
  // one array is stored once, from its first entry.
  void StoreLoadedItems(const nlohmann::json& items, const ItemMediaSource* media = nullptr);
  // Files one decoded item as StoreLoadedItems does (replacing an item of the
  // same id in the id table).
  void Store(const std::shared_ptr<Item>& item);

  std::shared_ptr<Item> GetItem(std::string_view id) const;

  // Every stored item of the kind over all its levels, each once: levels in
  // the order they were first filed, items in filing order within a level.
  // Real keeps real items, Nonsense made-up ones, Both keeps all.
  ItemList<Item> GetItems(ItemType kind, Nonsense nonsense) const;

  // Real graphemes whose phoneme is the phoneme item's id.
  std::optional<ItemList<GraphemeItem>> GetMatchingGraphemes(const Item& phoneme) const;
  // The first of those whose first level is at most `level`.
  std::shared_ptr<GraphemeItem> GetMatchingGraphemes(const Item& phoneme, int32_t level) const;
  // Real StartGrapheme items whose grapheme is the grapheme item's id.
  std::optional<ItemList<StartGraphemeItem>> GetStartGraphemeItems(const Item& grapheme) const;
  // Real start/end/middle-sound items whose phoneme is the phoneme's id.
  std::optional<ItemList<StartPhonemeItem>> GetStartPhonemeItems(const Item& phoneme) const;
  std::optional<ItemList<EndPhonemeItem>> GetEndPhonemeItems(const Item& phoneme) const;
  std::optional<ItemList<MiddlePhonemeItem>> GetMiddlePhonemeItems(const Item& phoneme) const;
  // Real Rhyming items of the group.
  std::optional<ItemList<RhymingItem>> GetRhymingItems(int32_t group) const;

  std::size_t size() const { return itemsByID_.size(); }

 private:
  // One kind's levels, kept in the order they were first filed.
  struct LevelLists {
    std::vector<std::pair<int32_t, ItemList<Item>>> levels;
    std::unordered_map<int32_t, std::size_t> indexOf;
  };

  template <class Kind, class Keep>
  std::optional<ItemList<Kind>> Related(Keep keep) const;

  std::unordered_map<std::string, std::shared_ptr<Item>> itemsByID_;
  std::unordered_map<ItemType, LevelLists> itemsByTypeAndLevel_;
};

}  // namespace Marblemoor
