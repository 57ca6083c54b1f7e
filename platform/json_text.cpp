/*
 * Measures how deeply a JSON document is nested and turns it into one line of log text. The depth
 * is measured first because dump recurses once per level.
 */
#include "platform/json_text.h"

#include <utility>
#include <vector>

namespace platform {

size_t JsonDepth(const nlohmann::json& value) {
  size_t deepest = 0;
  std::vector<std::pair<const nlohmann::json*, size_t>> stack{{&value, 0}};
  while (!stack.empty()) {
    // Copied out, as pop_back destroys the entry. For [[1]] the depths reached are 1 and 2; the
    // scalar adds none.
    auto [v, depth] = stack.back();
    stack.pop_back();
    if (!v->is_structured()) continue;
    ++depth;
    if (depth > deepest) deepest = depth;
    for (const auto& child : *v) stack.emplace_back(&child, depth);
  }
  return deepest;
}

std::string JsonForLog(const nlohmann::json& value, size_t maxDepth) {
  if (const size_t depth = JsonDepth(value); depth > maxDepth)
    return "(a JSON document nested " + std::to_string(depth) + " levels deep, not written out)";
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform
