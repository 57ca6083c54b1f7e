/*
 * Records events in memory first and treats the file as optional, so Has answers the same whether
 * or not writing works.
 */
#include "platform/usage.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace platform {

void Usage::Send(const std::string& name, const UsageData& data) {
  recorded_.push_back({name, data});
  if (file_.empty()) return;
  nlohmann::ordered_json line;
  line["event"] = name;
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  for (auto& kv : data) std::visit([&](auto&& x) { values[kv.first] = x; }, kv.second);
  line["data"] = values;
  std::ofstream out(file_, std::ios::app);
  if (!out) {
    Log::Warning("Usage events cannot be written to " + file_);
    // An emptied name turns file output off for this object, so the warning comes once and not per
    // event.
    file_.clear();
    return;
  }
  out << line.dump() << '\n';
}

bool Usage::Has(const std::string& name) const {
  for (auto& e : recorded_)
    if (e.name == name) return true;
  return false;
}

}  // namespace platform
