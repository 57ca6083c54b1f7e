/*
 * Static services whose state lives in this file's function-local statics and two globals, shared
 * by the whole process. Backends install callbacks and push in the window size; callers then open
 * addresses, run page scripts and read the size through them.
 */
#include "platform/device.h"

#include <cstdlib>

#include "platform/log.h"

namespace platform {

namespace {
// Built on first use, so a callback may be installed even during static initialisation.
std::function<void(const std::string&)>& Opener() {
  static std::function<void(const std::string&)> f;
  return f;
}
std::function<void(const std::string&)>& PageScriptRunner() {
  static std::function<void(const std::string&)> f;
  return f;
}
std::vector<std::string>& Opened() {
  static std::vector<std::string> v;
  return v;
}
int screenWidth = 1920, screenHeight = 1080;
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

bool Device::RunPageScript(const std::string& script) {
  // True means only that a runner was called, not that the script succeeded.
  if (!PageScriptRunner()) return false;
  PageScriptRunner()(script);
  return true;
}

void Device::SetPageScriptRunner(std::function<void(const std::string&)> runner) {
  PageScriptRunner() = std::move(runner);
}

int Device::ScreenWidth() { return screenWidth; }
int Device::ScreenHeight() { return screenHeight; }
void Device::SetScreenSize(int width, int height) {
  // A zero or negative side leaves the previous size standing.
  if (width <= 0 || height <= 0) return;
  screenWidth = width;
  screenHeight = height;
}

std::string Device::DefaultDataFolder() {
  // A variable set but empty counts as unset; the last resort is relative to the working
  // directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/marblemoor";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/marblemoor";
  return "marblemoor-data";
}

}  // namespace platform
