// Feeds arbitrary bytes to the item decoding path: a level's response text,
// every entry as a single item, the lookup tables and their queries. Any
// crash, sanitizer report or escaped exception is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "content/item_decoder.h"
#include "content/item_tables.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Turns log echo off once, before the first input, because malformed entries could otherwise
  // print on every run.
  platform::Log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Marblemoor;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto questions = ItemDecoder::ExtractLevel(text);
  for (const auto& question : questions) {
    // Whatever the text holds, a question must come back with a non-null item and non-null
    // options; an empty list of questions passes.
    if (!question.item) __builtin_trap();
    for (const auto& option : question.options) {
      if (!option) __builtin_trap();
    }
  }

  // With exceptions off, bad JSON gives a discarded value, and the run ends before the single-item
  // and table steps.
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return 0;
  // Any value that parses, even a bare number or null, must yield an item. The GetItem call
  // further down dereferences such a result without a check.
  if (!ItemDecoder::ExtractThisItem(parsed)) __builtin_trap();
  (void)ItemDecoder::ExtractItem(parsed);

  ItemTables tables;
  tables.StoreLoadedItems(parsed);
  // The second store of the same data makes every entry meet its own duplicate.
  tables.StoreLoadedItems(parsed);
  // The bound is inclusive, so GetItems is also asked for the value equal to kItemKindCount.
  for (int kind = 0; kind <= kItemKindCount; ++kind) {
    for (const auto& item : tables.GetItems(static_cast<ItemType>(kind), Nonsense::Both)) {
      (void)tables.GetMatchingGraphemes(*item);
      (void)tables.GetMatchingGraphemes(*item, item->itemLevel.empty() ? 0 : item->itemLevel.front());
      (void)tables.GetStartGraphemeItems(*item);
      (void)tables.GetStartPhonemeItems(*item);
      (void)tables.GetEndPhonemeItems(*item);
      (void)tables.GetMiddlePhonemeItems(*item);
      if (auto rhyme = ItemAs<RhymingItem>(item)) (void)tables.GetRhymingItems(rhyme->group);
    }
  }
  if (parsed.is_array() && !parsed.empty()) (void)tables.GetItem(ItemDecoder::ExtractThisItem(parsed[0])->ID);
  if (platform::Log::Recent().size() > 10000) platform::Log::ClearRecent();
  return 0;
}
