#pragma once
// Screenshots of the game as it stands, at 1920 x 1080 and scaled to
// 1280 x 720 (the window's default size), into build/screenshots.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "app/game.h"
#include "platform/sdl/sdl_backend.h"

namespace accountstest {

inline std::string ShotPath(const std::string& name) {
  auto dir = std::filesystem::path(MM_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Saves NAME.png and NAME-720.png; true when both were written.
inline bool SaveShots(Marblemoor::Game& game, platform::sdl::OffscreenPresenter& offscreen, const std::string& name) {
  platform::DrawList frame;
  game.ui().Paint(frame);
  const std::string full = ShotPath(name + ".png");
  if (!offscreen.SaveScreenshot(frame, full)) return false;
  SDL_Surface* big = IMG_Load(full.c_str());
  if (!big) return false;
  SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Rect to{0, 0, 1280, 720};
  SDL_BlitScaled(big, nullptr, small, &to);
  const bool ok = IMG_SavePNG(small, ShotPath(name + "-720.png").c_str()) == 0;
  SDL_FreeSurface(small);
  SDL_FreeSurface(big);
  return ok;
}

}  // namespace accountstest
