#pragma once
// The SDL presentation backend: a resizable window showing the canvas
// scaled to fit, or an offscreen surface for screenshots.
#include <chrono>
#include <memory>
#include <string>

#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/ui_system.h"

namespace platform::sdl {

// Initialises SDL (video, fonts, images); headless uses the dummy driver.
// The window draws with SDL's software renderer unless accelerated is
// asked for: the game is flat 2-D, redraws only what changes, and so stays
// small (no GL driver in memory) on machines without a GPU.
bool InitSdl(bool headless, bool accelerated = false);
void QuitSdl();
// After InitSdl: false when SDL found no display and fell back to drawing
// nowhere (a driver chosen through SDL_VIDEODRIVER counts as chosen).
bool HasDisplay();
// Makes laid-out text sizes come from the real fonts (InitSdl does it).
void InstallTextMeasure();

// Paints offscreen with the software renderer, at 1920 x 1080 unless
// another output size is set (the canvas is scaled to fit, as a window of
// that size shows it, text rendered at that size).
class OffscreenPresenter : public Presenter {
 public:
  int width = 1920;
  int height = 1080;
  void Present(const DrawList&) override {}
  bool SaveScreenshot(const DrawList& list, const std::string& pngPath) override;
  bool SaveScreenshotAt(const DrawList& list, const std::string& pngPath, int width, int height) override;
};

class Window : public Presenter {
 public:
  static std::unique_ptr<Window> Open(const std::string& title, int width, int height);
  ~Window() override;
  void Present(const DrawList& list) override;
  bool SaveScreenshot(const DrawList& list, const std::string& pngPath) override;
  bool SaveScreenshotAt(const DrawList& list, const std::string& pngPath, int width, int height) override;
  // Moves pending SDL events into the queue; returns false on quit.
  bool PumpEvents(InputQueue& queue, Engine& engine);
  bool presentedOnce() const { return presented_; }
  // Counts Present() calls that showed something new.
  uint64_t presentCount() const { return presents_; }

 private:
  Window() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool presented_ = false;
  uint64_t presents_ = 0;
};

// Runs frames until the engine asks to quit or the window closes. The loop
// waits for events or the next due wake-up, caps the frame rate, and slows
// down while nothing on screen changes.
// Reports on stderr how long after processStart the first frame was shown.
void RunWindowLoop(Engine& engine, UISystem& ui, Window& window,
                   std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now());

}  // namespace platform::sdl
