/*
 * Files decoded items by id and by kind and level, and answers queries from those two tables.
 * Loading decodes a whole array first and then hands each new item to Store, which fills both
 * tables. The relation queries go through Related, which takes the real items of one kind from
 * GetItems and applies a test to each. Results share the stored objects, so a change made through
 * one is seen by all holders.
 */
#include "content/item_tables.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_set>

#include "content/item_decoder.h"
#include "platform/log.h"

namespace Marblemoor {

void ItemTables::StoreLoadedItems(const nlohmann::json& items, const ItemMediaSource* media) {
  if (!items.is_array()) {
    platform::Log::Warning(std::string("Item tables: expected a JSON array of items but got ") + items.type_name());
    return;
  }
  std::vector<std::shared_ptr<Item>> collected;
  // Nothing enters itemsByID_ until the loop is over, so ids taken earlier in this array need
  // their own set. With ids a, b, a the third entry is skipped before it is decoded.
  std::unordered_set<std::string> collectedIds;
  for (const nlohmann::json& object : items) {
    if (!object.is_object() || !object.contains("itemType")) continue;
    std::string id;
    if (auto key = object.find("id"); key != object.end() && key->is_string()) id = key->get<std::string>();
    if (itemsByID_.contains(id) || collectedIds.contains(id)) continue;
    std::shared_ptr<Item> item = ItemDecoder::ExtractThisItem(object, media);
    // A plain Item means the kind text named none of the twelve kinds.
    const Item& decoded = *item;
    if (typeid(decoded) == typeid(Item)) continue;
    collectedIds.insert(item->ID);
    collected.push_back(std::move(item));
  }
  for (const auto& item : collected) Store(item);
}

void ItemTables::Store(const std::shared_ptr<Item>& item) {
  if (!item) return;
  itemsByID_[item->ID] = item;
  LevelLists& kind = itemsByTypeAndLevel_[item->type];
  // An item without levels skips this loop: GetItem still finds it, but GetItems and the queries
  // built on it do not.
  for (int32_t level : item->itemLevel) {
    // levels.size() is the position a new level is about to take; try_emplace leaves a known
    // level's position alone. Filing levels 3, 1, 3 puts 3 in slot 0 and 1 in slot 1, and the
    // second 3 reuses slot 0.
    auto [slot, added] = kind.indexOf.try_emplace(level, kind.levels.size());
    if (added) kind.levels.emplace_back(level, ItemList<Item>{});
    ItemList<Item>& list = kind.levels[slot->second].second;
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
  }
}

std::shared_ptr<Item> ItemTables::GetItem(std::string_view id) const {
  auto found = itemsByID_.find(std::string(id));
  return found == itemsByID_.end() ? nullptr : found->second;
}

ItemList<Item> ItemTables::GetItems(ItemType kind, Nonsense nonsense) const {
  ItemList<Item> result;
  auto found = itemsByTypeAndLevel_.find(kind);
  if (found == itemsByTypeAndLevel_.end()) return result;
  std::unordered_set<const Item*> taken;
  for (const auto& [level, list] : found->second.levels) {
    for (const auto& item : list) {
      // An item with levels 1 and 2 sits in two lists; only its first appearance passes.
      if (!taken.insert(item.get()).second) continue;
      // For Nonsense::Nonsense the left comparison is false, so only items with isReal false match
      // it.
      const bool keep = nonsense == Nonsense::Both || (nonsense == Nonsense::Real) == item->isReal;
      if (keep) result.push_back(item);
    }
  }
  return result;
}

template <class Kind, class Keep>
std::optional<ItemList<Kind>> ItemTables::Related(Keep keep) const {
  ItemList<Kind> related;
  for (const auto& item : GetItems(Kind::kKind, Nonsense::Real)) {
    // The cast gives null for an item whose class is not Kind, so keep only sees objects that have
    // Kind's fields.
    auto typed = std::dynamic_pointer_cast<Kind>(item);
    if (typed && keep(*typed)) related.push_back(std::move(typed));
  }
  if (related.empty()) return std::nullopt;
  return related;
}

std::optional<ItemList<GraphemeItem>> ItemTables::GetMatchingGraphemes(const Item& phoneme) const {
  return Related<GraphemeItem>([&](const GraphemeItem& g) { return g.phoneme == phoneme.ID; });
}

std::shared_ptr<GraphemeItem> ItemTables::GetMatchingGraphemes(const Item& phoneme, int32_t level) const {
  auto graphemes = GetMatchingGraphemes(phoneme);
  if (!graphemes) return nullptr;
  for (const auto& grapheme : *graphemes) {
    // The empty check must come first, because front() on an empty vector is undefined.
    if (!grapheme->itemLevel.empty() && grapheme->itemLevel.front() <= level) return grapheme;
  }
  return nullptr;
}

std::optional<ItemList<StartGraphemeItem>> ItemTables::GetStartGraphemeItems(const Item& grapheme) const {
  return Related<StartGraphemeItem>([&](const StartGraphemeItem& s) { return s.grapheme == grapheme.ID; });
}

std::optional<ItemList<StartPhonemeItem>> ItemTables::GetStartPhonemeItems(const Item& phoneme) const {
  return Related<StartPhonemeItem>([&](const StartPhonemeItem& s) { return s.phoneme == phoneme.ID; });
}

std::optional<ItemList<EndPhonemeItem>> ItemTables::GetEndPhonemeItems(const Item& phoneme) const {
  return Related<EndPhonemeItem>([&](const EndPhonemeItem& e) { return e.phoneme == phoneme.ID; });
}

std::optional<ItemList<MiddlePhonemeItem>> ItemTables::GetMiddlePhonemeItems(const Item& phoneme) const {
  return Related<MiddlePhonemeItem>([&](const MiddlePhonemeItem& m) { return m.phoneme == phoneme.ID; });
}

std::optional<ItemList<RhymingItem>> ItemTables::GetRhymingItems(int32_t group) const {
  return Related<RhymingItem>([&](const RhymingItem& r) { return r.group == group; });
}

}  // namespace Marblemoor
