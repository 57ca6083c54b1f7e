#pragma once
// Screenshots of the game as it stands at the window sizes of a desktop and
// of a phone, into build/screenshots as NAME-1920x1080.png and
// NAME-1280x720.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "platform/sdl/sdl_backend.h"
#include "platform/ui_system.h"

namespace storetest {

inline void SaveShots(const platform::UISystem& ui, const std::string& name) {
  platform::DrawList frame;
  ui.Paint(frame);
  auto out = std::filesystem::path(MM_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
    platform::sdl::OffscreenPresenter shot;
    shot.width = w;
    shot.height = h;
    const auto path = out / (name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    EXPECT_TRUE(shot.SaveScreenshot(frame, path.string())) << path;
  }
}

}  // namespace storetest
