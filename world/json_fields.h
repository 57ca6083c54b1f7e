#pragma once
// Tolerant reading of one JSON object's fields for the world and stage
// decoders: an absent key or a null value reads as nothing; a value of the
// wrong type reads as nothing and writes one warning naming the record and
// the key. Nothing here throws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Marblemoor {

class JsonFields {
 public:
  // `subject` names the record in warnings ("World", "Stage 12").
  JsonFields(const nlohmann::json& object, std::string subject);

  void SetSubject(std::string subject) { subject_ = std::move(subject); }

  // The value under the key, or null when absent or JSON null.
  const nlohmann::json* Find(std::string_view key) const;

  std::optional<std::string> String(std::string_view key) const;
  std::optional<bool> Bool(std::string_view key) const;
  // Whole numbers; a fractional value with no fraction (3.0) counts, values
  // outside the type's range do not.
  std::optional<int32_t> Int32(std::string_view key) const;
  std::optional<int64_t> Int64(std::string_view key) const;
  std::optional<float> Float(std::string_view key) const;
  // An array of texts, or a single text as a list of one. Whole numbers in
  // the array are taken as their decimal text; other elements are left out
  // with one warning.
  std::optional<std::vector<std::string>> Strings(std::string_view key) const;

  // One warning about the key.
  void Warn(std::string_view key, std::string_view problem) const;

 private:
  void WrongType(std::string_view key, const char* expected, const nlohmann::json& value) const;

  const nlohmann::json& object_;
  std::string subject_;
};

}  // namespace Marblemoor
