/*
 * Turns loosely typed JSON values into optionals. Each typed reader first asks Find, which makes a
 * missing key and a null look alike, then checks the type and returns either the value or nothing
 * with a warning. The warnings all pass through Warn, which puts the record's subject in front.
 * The JSON object is held by reference, so it must outlive the reader.
 */
#include "world/json_fields.h"

#include <cmath>
#include <limits>

#include "platform/json_numbers.h"
#include "platform/log.h"

namespace Marblemoor {

using nlohmann::json;

JsonFields::JsonFields(const json& object, std::string subject) : object_(object), subject_(std::move(subject)) {}

const json* JsonFields::Find(std::string_view key) const {
  // A record that is not an object reads as one without fields, with no warning.
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return nullptr;
  // Points into the caller's JSON, so it is good only while that stays alive and unchanged.
  return &*it;
}

std::optional<std::string> JsonFields::String(std::string_view key) const {
  const json* value = Find(key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) {
    WrongType(key, "a string", *value);
    return std::nullopt;
  }
  return value->get_ref<const std::string&>();
}

std::optional<bool> JsonFields::Bool(std::string_view key) const {
  const json* value = Find(key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_boolean()) {
    WrongType(key, "true or false", *value);
    return std::nullopt;
  }
  return value->get<bool>();
}

std::optional<int64_t> JsonFields::Int64(std::string_view key) const {
  const json* value = Find(key);
  if (value == nullptr) return std::nullopt;
  // Tests whether a number came, not its value, so 0 is returned like any other.
  if (auto number = platform::JsonWholeNumber(*value)) return number;
  WrongType(key, "a whole number", *value);
  return std::nullopt;
}

std::optional<int32_t> JsonFields::Int32(std::string_view key) const {
  const json* value = Find(key);
  if (value == nullptr) return std::nullopt;
  if (auto number = platform::JsonInt32(*value)) return number;
  WrongType(key, "a 32-bit whole number", *value);
  return std::nullopt;
}

std::optional<float> JsonFields::Float(std::string_view key) const {
  const json* value = Find(key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_number()) {
    WrongType(key, "a number", *value);
    return std::nullopt;
  }
  const auto number = value->get<float>();
  // A double too large for a float, such as 1e300, turns into infinity in the conversion and is
  // refused here.
  if (!std::isfinite(number)) {
    WrongType(key, "a number", *value);
    return std::nullopt;
  }
  return number;
}

std::optional<std::vector<std::string>> JsonFields::Strings(std::string_view key) const {
  const json* value = Find(key);
  if (value == nullptr) return std::nullopt;
  if (value->is_string()) return std::vector<std::string>{value->get_ref<const std::string&>()};
  if (!value->is_array()) {
    WrongType(key, "an array of strings", *value);
    return std::nullopt;
  }
  std::vector<std::string> texts;
  // An empty array gives an empty list, which a caller can tell from the nothing of an absent key.
  texts.reserve(value->size());
  bool dropped = false;
  for (const json& element : *value) {
    if (element.is_string()) {
      texts.push_back(element.get_ref<const std::string&>());
    } else if (auto number = platform::JsonWholeNumber(element)) {
      texts.push_back(std::to_string(*number));
    } else {
      dropped = true;
    }
  }
  // Warns after the loop, so ["a", 7, true, false] gives "a" and "7" and a single warning for the
  // two left out.
  if (dropped) Warn(key, "holds values that are not strings; they were left out");
  return texts;
}

void JsonFields::Warn(std::string_view key, std::string_view problem) const {
  platform::Log::Warning(subject_ + ": \"" + std::string(key) + "\" " + std::string(problem));
}

void JsonFields::WrongType(std::string_view key, const char* expected, const json& value) const {
  std::string actual = value.is_number() ? std::string("a number out of range or with a fraction")
                                         : std::string("of type ") + value.type_name();
  // For subject "Stage 12" and a key "summary" holding true, String logs: Stage 12: "summary"
  // should be a string but is of type boolean; default used. The default is the caller's, who
  // receives an empty optional.
  Warn(key, std::string("should be ") + expected + " but is " + actual + "; default used");
}

}  // namespace Marblemoor
