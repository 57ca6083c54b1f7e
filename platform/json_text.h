#pragma once
// JSON written for people (log lines): never fails on invalid UTF-8
// (replaced), and never recurses through a document nested deeper than
// maxDepth levels (such a document is described instead of written out).
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

std::string JsonForLog(const nlohmann::json& value, size_t maxDepth = 200);
// Nesting depth without recursion (a scalar is 0, [] is 1).
size_t JsonDepth(const nlohmann::json& value);

}  // namespace platform
