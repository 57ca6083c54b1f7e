#pragma once
// Device and application services.
#include <functional>
#include <string>
#include <vector>

namespace platform {

class Device {
 public:
  static std::string AppVersion();
  // Opens an address with the device's browser or mail program. Backends
  // install the opener; without one the address is only recorded.
  static void OpenUrl(const std::string& url);
  static void SetUrlOpener(std::function<void(const std::string&)> opener);
  static const std::vector<std::string>& OpenedUrls();
  // The persistent data folder ($XDG_DATA_HOME/marblemoor, or
  // ~/.local/share/marblemoor).
  static std::string DefaultDataFolder();
};

}  // namespace platform
