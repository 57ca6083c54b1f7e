#pragma once
// Reading fields of a store item record, with a fallback for a field that
// is missing or of another kind.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace Marblemoor::RecordFields {

inline int64_t IntegerField(const nlohmann::json& record, const char* key, int64_t fallback) {
  auto it = record.find(key);
  return it != record.end() && it->is_number_integer() ? it->get<int64_t>() : fallback;
}

inline std::string TextField(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace Marblemoor::RecordFields
