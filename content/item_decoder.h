#pragma once
// Turns item JSON from the service into typed items.
//
// Decoding never throws and never fails: a missing key takes its default, a
// key of the wrong JSON type takes its default and writes one warning, and an
// object of no known kind gives a plain Item with every field at its default.
#include <memory>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/item.h"
#include "content/item_media.h"

namespace Marblemoor {

// One question entry of a level with the options offered with it.
struct LevelQuestion {
  std::shared_ptr<Item> item;
  std::vector<std::shared_ptr<Item>> options;
};

class ItemDecoder {
 public:
  // Decodes one item object into the object of its kind. Without "itemType",
  // or with a text that names none of the twelve kinds, the result is a plain
  // Item at its defaults and no other key is read. With `media`, the clip for
  // "audioFile" + ".wav" and a picture for "image" + ".png" are attached when
  // the source has them.
  static std::shared_ptr<Item> ExtractThisItem(const nlohmann::json& object, const ItemMediaSource* media = nullptr);

  // The common fields only, into a plain Item (its kind left at Letter).
  static Item ExtractItem(const nlohmann::json& object, const ItemMediaSource* media = nullptr);

  // Every question entry of a level's array, each with its "options".
  // Entries that are not objects are skipped with a warning.
  static std::vector<LevelQuestion> ExtractLevel(const nlohmann::json& level, const ItemMediaSource* media = nullptr);
  // The same from the response text; text that is not JSON gives no
  // questions and one error line.
  static std::vector<LevelQuestion> ExtractLevel(std::string_view body, const ItemMediaSource* media = nullptr);
};

}  // namespace Marblemoor
