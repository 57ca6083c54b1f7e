/*
 * Loads the settings document for the build type once at start and answers lookups from it. Start
 * parses the text, lays the overrides on top and then normalises the service root; Get reads the
 * registered instance and turns single values into text.
 */
#include "shell/config.h"

#include "platform/log.h"

namespace Lumora::UI {

bool Config::IsDevelopmentBuild() {
#ifdef MM_DEVELOPMENT_BUILD
  return true;
#else
  return false;
#endif
}

void Config::Start() {
  const std::string* doc;
  if (developmentBuild) {
    platform::Log::Info("ENV Android DEV");
    doc = &iOS_Development;
  } else {
    platform::Log::Info("ENV Android PROD");
    doc = &iOS_Production;
  }
  // Starting from an empty object lets the overrides be stored even when the document is missing
  // or broken.
  config = nlohmann::json::object();
  if (doc->empty()) {
    platform::Log::Error("The configuration document is missing; the service cannot be reached");
  } else {
    // The false turns off exceptions, so bad text comes back as a discarded value.
    auto parsed = nlohmann::json::parse(*doc, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
      platform::Log::Error("The configuration document is not a JSON object; the service cannot be reached");
    } else {
      config = std::move(parsed);
    }
  }
  // Done before the "api" check, so an overridden root is trimmed too.
  for (auto& [k, v] : overrides) config[k] = v;
  // Every endpoint is composed as api + "/route": the root must be text,
  // and it is kept without a trailing "/".
  if (auto api = config.find("api"); api != config.end() && !api->is_null()) {
    if (!api->is_string()) {
      platform::Log::Error("The configuration's \"api\" is not an address (" + std::string(api->type_name()) +
                           "); the service cannot be reached");
      config.erase(api);
    } else {
      std::string root = api->get<std::string>();
      while (!root.empty() && root.back() == '/') root.pop_back();
      *api = root;
    }
  }
}

std::optional<std::string> Config::Get(const std::string& key) {
  Config* c = getInstance();
  if (!c || !c->config.is_object()) return std::nullopt;
  auto it = c->config.find(key);
  if (it == c->config.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  // Numbers and booleans become their JSON text, such as 5 to "5"; arrays and objects give none.
  if (it->is_primitive()) return it->dump();
  return std::nullopt;
}

}  // namespace Lumora::UI
