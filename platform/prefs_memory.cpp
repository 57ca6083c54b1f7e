/*
 * Holds preferences in a map that lives and dies with the object, so nothing reaches disk. Each
 * value sits in a variant that remembers its type: a setter replaces value and type together, and
 * a getter answers only when the stored type is the one it asks for.
 */
#include <map>
#include <string>
#include <variant>

#include "platform/prefs.h"

namespace platform {

namespace {
class MemoryPreferences : public Preferences {
 public:
  bool HasKey(std::string_view key) const override { return values_.count(std::string(key)) > 0; }
  std::string GetString(std::string_view key, std::string_view fallback) const override {
    auto it = values_.find(std::string(key));
    // After SetInt("n", 3) a GetString("n") ends here with the fallback. Testing the type first
    // also keeps std::get from throwing std::bad_variant_access.
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return std::string(fallback);
    return std::get<std::string>(it->second);
  }
  int GetInt(std::string_view key, int fallback) const override {
    auto it = values_.find(std::string(key));
    if (it == values_.end() || !std::holds_alternative<int>(it->second)) return fallback;
    return std::get<int>(it->second);
  }
  float GetFloat(std::string_view key, float fallback) const override {
    auto it = values_.find(std::string(key));
    if (it == values_.end() || !std::holds_alternative<float>(it->second)) return fallback;
    return std::get<float>(it->second);
  }
  // The copies give the map its own characters, since both views may point at buffers that end
  // with the call.
  void SetString(std::string_view key, std::string_view v) override { values_[std::string(key)] = std::string(v); }
  void SetInt(std::string_view key, int v) override { values_[std::string(key)] = v; }
  void SetFloat(std::string_view key, float v) override { values_[std::string(key)] = v; }
  void DeleteKey(std::string_view key) override { values_.erase(std::string(key)); }
  void DeleteAll() override { values_.clear(); }

 private:
  std::map<std::string, std::variant<std::string, int, float>> values_;
};
}  // namespace

std::unique_ptr<Preferences> MakeMemoryPreferences() { return std::make_unique<MemoryPreferences>(); }

}  // namespace platform
