#pragma once
// Records that can write themselves as JSON. Key order is kept as written
// (ordered_json), so request bodies and logs read the way the record lists
// its fields.
#include <string>

#include <nlohmann/json.hpp>

namespace Lumora::UI {

class JsonSerializable {
 public:
  virtual ~JsonSerializable() = default;
  virtual nlohmann::ordered_json ToJSON() const = 0;
  // The compact JSON text of ToJSON(); records may give a friendlier form.
  // Text that is not valid UTF-8 is written with replacement characters
  // rather than failing the call.
  virtual std::string ToString() const {
    return ToJSON().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
};

}  // namespace Lumora::UI
