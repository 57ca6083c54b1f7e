#pragma once
// The environment configuration: a JSON document whose key "api" is the
// backend's root URL; further settings sit beside it.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "shell/class_singleton.h"

namespace Lumora::UI {

class Config : public ClassSingleton<Config> {
 public:
  std::string iOS_Development;  // document text of a development build
  std::string iOS_Production;   // document text of a release build
  nlohmann::json config;        // null until loaded
  // Values that replace keys of the loaded document (command-line flags).
  std::map<std::string, std::string> overrides;
  bool developmentBuild = IsDevelopmentBuild();

  // The key's value as text; none while unloaded or when the key is absent.
  static std::optional<std::string> Get(const std::string& key);
  static bool IsDevelopmentBuild();

  int StartOrder() const override { return -1000; }  // before every other start step
  void Start() override;
};

}  // namespace Lumora::UI
