/*
 * Builds JSON arrays by appending the input elements one at a time, in order. The overloads for
 * record pointers both convert through RecordOrNull, so plain and shared pointers treat null
 * alike, and they return ordered_json to keep the key order that ToJSON gives.
 */
#include "shell/json_utils.h"

#include "platform/log.h"

namespace Lumora::UI {

namespace {

// A null record still fills its slot, so positions in the output match those in the input.
nlohmann::ordered_json RecordOrNull(const JsonSerializable* record) {
  if (record == nullptr) {
    platform::Log::Warning("JSONUtils.arrayToJSON: null record written as null");
    return nullptr;
  }
  return record->ToJSON();
}

}  // namespace

nlohmann::json JSONUtils::arrayToJSON(const std::vector<std::string>& texts) {
  // Starting from array() makes empty input give [], where a default-constructed json would be
  // null.
  nlohmann::json array = nlohmann::json::array();
  for (const std::string& text : texts) array.push_back(text);
  return array;
}

nlohmann::json JSONUtils::arrayToJSON(const std::vector<nlohmann::json>& values) {
  nlohmann::json array = nlohmann::json::array();
  for (const nlohmann::json& value : values) array.push_back(value);
  return array;
}

nlohmann::ordered_json JSONUtils::arrayToJSON(const std::vector<nlohmann::ordered_json>& values) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const nlohmann::ordered_json& value : values) array.push_back(value);
  return array;
}

nlohmann::ordered_json JSONUtils::arrayToJSON(const std::vector<const JsonSerializable*>& records) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const JsonSerializable* record : records) array.push_back(RecordOrNull(record));
  return array;
}

nlohmann::ordered_json JSONUtils::arrayToJSON(const std::vector<std::shared_ptr<JsonSerializable>>& records) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  // The raw pointer is only lent for the call; the vector keeps its ownership.
  for (const auto& record : records) array.push_back(RecordOrNull(record.get()));
  return array;
}

}  // namespace Lumora::UI
