#include "platform/device.h"

#include <cstdlib>

#include "platform/log.h"

namespace platform {

namespace {
std::function<void(const std::string&)>& Opener() {
  static std::function<void(const std::string&)> f;
  return f;
}
std::vector<std::string>& Opened() {
  static std::vector<std::string> v;
  return v;
}
}  // namespace

std::string Device::AppVersion() {
#ifdef MM_APP_VERSION
  return MM_APP_VERSION;
#else
  return "0.0.0";
#endif
}

void Device::OpenUrl(const std::string& url) {
  Opened().push_back(url);
  if (Opener()) Opener()(url);
}

void Device::SetUrlOpener(std::function<void(const std::string&)> opener) { Opener() = std::move(opener); }
const std::vector<std::string>& Device::OpenedUrls() { return Opened(); }

std::string Device::DefaultDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/marblemoor";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/marblemoor";
  return "marblemoor-data";
}

}  // namespace platform
