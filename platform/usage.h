#pragma once
// Usage (analytics) events: a name and a small map of values, appended as
// one JSON line each to usage.jsonl in the data folder and kept in memory
// so tests can inspect them.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace platform {

using UsageValue = std::variant<int32_t, int64_t, std::string>;
using UsageData = std::map<std::string, UsageValue>;

struct UsageEvent {
  std::string name;
  UsageData data;
};

class Usage {
 public:
  explicit Usage(std::string file = {}) : file_(std::move(file)) {}
  void Send(const std::string& name, const UsageData& data = {});
  const std::vector<UsageEvent>& Recorded() const { return recorded_; }
  bool Has(const std::string& name) const;
  void Clear() { recorded_.clear(); }

 private:
  std::string file_;
  std::vector<UsageEvent> recorded_;
};

}  // namespace platform
