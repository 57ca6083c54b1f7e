#pragma once
// Writes what the game shows now at the window sizes of a desktop
// (1920 x 1080) and of a phone (1280 x 720), into build/screenshots/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "app/game.h"
#include "platform/sdl/sdl_backend.h"

namespace gametest {

inline void Shots(Marblemoor::Game& game, const std::string& name) {
  platform::DrawList frame;
  game.ui().Paint(frame);
  auto dir = std::filesystem::path(MM_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
    platform::sdl::OffscreenPresenter shot;
    shot.width = w;
    shot.height = h;
    const auto path = dir / (name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    EXPECT_TRUE(shot.SaveScreenshot(frame, path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
  }
}

}  // namespace gametest
