#pragma once
// Building JSON arrays for request bodies.
#include <concepts>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/json_serializable.h"

namespace Lumora::UI {

class JSONUtils {
 public:
  // One JSON string per text, in order.
  static nlohmann::json arrayToJSON(const std::vector<std::string>& texts);

  // The values themselves, in order (either JSON flavour).
  static nlohmann::json arrayToJSON(const std::vector<nlohmann::json>& values);
  static nlohmann::ordered_json arrayToJSON(const std::vector<nlohmann::ordered_json>& values);

  // Each record's ToJSON(), in order. A null record pointer becomes a JSON
  // null (and a warning) instead of a crash.
  static nlohmann::ordered_json arrayToJSON(const std::vector<const JsonSerializable*>& records);
  static nlohmann::ordered_json arrayToJSON(const std::vector<std::shared_ptr<JsonSerializable>>& records);

  // Any sequence of records held by value (a vector of StageProgress, say).
  template <class Record>
    requires std::derived_from<Record, JsonSerializable>
  static nlohmann::ordered_json arrayToJSON(const std::vector<Record>& records) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const Record& record : records) array.push_back(record.ToJSON());
    return array;
  }
};

}  // namespace Lumora::UI
