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
  // Runs a script in the web page hosting the game, for builds that run in
  // a browser; false (nothing run) where there is no such page, as on the
  // desktop. Backends that have a page install the runner.
  static bool RunPageScript(const std::string& script);
  static void SetPageScriptRunner(std::function<void(const std::string&)> runner);
  // The size of the screen the game is shown on, in pixels: the window's
  // (backends keep it up to date), 1920 x 1080 without one.
  static int ScreenWidth();
  static int ScreenHeight();
  static void SetScreenSize(int width, int height);
  // The persistent data folder ($XDG_DATA_HOME/marblemoor, or
  // ~/.local/share/marblemoor).
  static std::string DefaultDataFolder();
};

}  // namespace platform
