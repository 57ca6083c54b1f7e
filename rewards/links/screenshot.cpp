/*
 * A key press paints the interface into a fresh draw list and has the presenter write it to a
 * file. Capture checks for a presenter and a data folder, makes the aspect folder, then names and
 * saves the shot; a failure at one of these steps logs a warning and returns no path. Update drops
 * the result, so after a key press a failure shows only in the log.
 */
#include "rewards/links/screenshot.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/ui_system.h"

namespace Marblemoor {

using namespace platform;

std::string Screenshot::AspectFolder(float aspect) {
  // The tests run from the widest down: 1920 by 1080 is about 1.78 and gives "16x9", 1.6 gives
  // "3x2". Whatever is narrower, portrait screens included, gives "4x3".
  if (aspect >= 1.7f) return "16x9";
  if (aspect >= 1.5f) return "3x2";
  return "4x3";
}

std::string Screenshot::FileName(const std::tm& local) {
  // The name needs 19 characters and a closing null. Seconds are its finest part, so two shots of
  // one aspect within the same second get the same path.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
  return std::string(text) + ".png";
}

std::optional<std::string> Screenshot::Capture() {
  auto* ui = engine().GetSystem<UISystem>();
  Presenter* presenter = ui ? ui->presenter() : nullptr;
  if (!presenter) {
    Log::Warning("Screenshot: nothing shows the screen, so there is nothing to save");
    return std::nullopt;
  }
  if (engine().dataDir().empty()) {
    Log::Warning("Screenshot: this run has no data folder to save into");
    return std::nullopt;
  }
  const int w = Device::ScreenWidth(), h = Device::ScreenHeight();
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  const std::filesystem::path folder = std::filesystem::path(engine().dataDir()) / "Screenshots" / AspectFolder(aspect);
  std::error_code error;
  // This overload reports failure through the error code instead of throwing, and a folder that
  // already exists is no error.
  std::filesystem::create_directories(folder, error);
  if (error) {
    Log::Warning("Screenshot: cannot make " + folder.string() + ": " + error.message());
    return std::nullopt;
  }
  Log::Info(folder.string());
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  const std::string path = (folder / FileName(local)).string();
  DrawList frame;
  ui->Paint(frame);
  if (!presenter->SaveScreenshotAt(frame, path, w * kSuperSize, h * kSuperSize)) {
    Log::Warning("Screenshot: cannot write " + path);
    return std::nullopt;
  }
  return path;
}

void Screenshot::Update() {
  auto* ui = engine().GetSystem<UISystem>();
  if (ui && ui->KeyPressedThisFrame(kKey)) Capture();
}

}  // namespace Marblemoor
