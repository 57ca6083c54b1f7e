/*
 * Starts and stops SDL, shows draw lists in a window or writes them to PNG files, and drives the
 * engine frame by frame. Each pass of the loop pumps SDL events into the input queue, steps the
 * engine, then reads the window's present count to learn whether the picture changed and how long
 * to wait. Screenshots from both presenters go through one function with its own software
 * renderer, so they never touch the window's. Windows must be destroyed before QuitSdl, because
 * their painters hold textures and open fonts.
 */
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/sdl/sdl_painter.h"
#include "platform/text_layout.h"
#include "platform/ui.h"

namespace platform::sdl {

bool InitSdl(bool headless, bool accelerated) {
  // The hints are read when windows and renderers are created, so they have to be set before
  // Window::Open.
  if (!accelerated) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // SDL picks its drivers from the environment at start-up, so this comes before SDL_Init; the
  // final 1 overwrites a value already set. Audio is not started here, but a device opened later
  // obeys the variable too.
  if (headless) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("SDL cannot start: ") + SDL_GetError());
    return false;
  }
  if (TTF_Init() != 0) {
    Log::Error(std::string("Fonts cannot start: ") + TTF_GetError());
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  InstallTextMeasure();
  if (!headless) Device::SetUrlOpener([](const std::string& url) { SDL_OpenURL(url.c_str()); });
  return true;
}

// A non-empty SDL_VIDEODRIVER settles the answer, so after a headless InitSdl, which sets it to
// "dummy", this returns true.
bool HasDisplay() {
  if (const char* chosen = SDL_getenv("SDL_VIDEODRIVER"); chosen && *chosen) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const std::string name = driver;
  return name != "offscreen" && name != "dummy" && name != "evdev";
}

// The measurer is removed first so that no text is measured once the font library has shut down.
void QuitSdl() {
  TextLayout::SetMeasurer(nullptr);
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
}

namespace {
bool PaintToPng(const DrawList& list, const std::string& pngPath, int width = static_cast<int>(kCanvasWidth),
                int height = static_cast<int>(kCanvasHeight)) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  bool ok = false;
  if (r) {
    // Drawing stays in canvas units whatever the output size; SDL scales it to fit and centres it.
    // The scale given to Paint only sets how finely text and curves are rendered.
    SDL_RenderSetLogicalSize(r, static_cast<int>(kCanvasWidth), static_cast<int>(kCanvasHeight));
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    {
      // The inner scope destroys the painter, and with it its textures, while the renderer still
      // exists.
      Painter painter(r);
      painter.Paint(list, std::min(width / kCanvasWidth, height / kCanvasHeight));
    }
    // Presenting flushes the queued drawing into the surface, which must happen before the surface
    // is saved.
    SDL_RenderPresent(r);
    std::error_code ec;
    auto parent = std::filesystem::path(pngPath).parent_path();
    // An error here is not reported by itself: if the folder is still absent, saving fails and is
    // logged below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    ok = IMG_SavePNG(surface, pngPath.c_str()) == 0;
    SDL_DestroyRenderer(r);
  }
  SDL_FreeSurface(surface);
  if (!ok) Log::Error("Screenshot could not be written to " + pngPath);
  return ok;
}
}  // namespace

bool OffscreenPresenter::SaveScreenshot(const DrawList& list, const std::string& pngPath) {
  return PaintToPng(list, pngPath, width, height);
}

bool OffscreenPresenter::SaveScreenshotAt(const DrawList& list, const std::string& pngPath, int w, int h) {
  return PaintToPng(list, pngPath, w, h);
}

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Painter> painter;
  uint64_t lastHash = 0;
  // Starts true so that the first Present draws whatever the hash is; PumpEvents sets it again
  // when the window's content is lost or its size changes.
  bool dirty = true;
};

// Returning null part way is enough to clean up, since the destructor releases whichever of the
// renderer and window were already made.
std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height) {
  auto w = std::unique_ptr<Window>(new Window());
  w->impl_ = std::make_unique<Impl>();
  w->impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->impl_->window) {
    Log::Error(std::string("The window cannot open: ") + SDL_GetError());
    return nullptr;
  }
  w->impl_->renderer =
      SDL_CreateRenderer(w->impl_->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!w->impl_->renderer) w->impl_->renderer = SDL_CreateRenderer(w->impl_->window, -1, SDL_RENDERER_SOFTWARE);
  if (!w->impl_->renderer) {
    Log::Error(std::string("No renderer: ") + SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(w->impl_->renderer, &info) == 0) Log::Info(std::string("Renderer: ") + info.name);
  // Besides scaling the drawing, the logical size makes SDL report mouse positions in canvas
  // units, which PumpEvents relies on.
  SDL_RenderSetLogicalSize(w->impl_->renderer, static_cast<int>(kCanvasWidth), static_cast<int>(kCanvasHeight));
  w->impl_->painter = std::make_unique<Painter>(w->impl_->renderer);
  int pw = 0, ph = 0;
  // Measured in output pixels, which on a high-density display can exceed the width and height
  // asked for.
  if (SDL_GetRendererOutputSize(w->impl_->renderer, &pw, &ph) == 0) Device::SetScreenSize(pw, ph);
  SDL_StartTextInput();
  return w;
}

Window::~Window() {
  if (!impl_) return;
  // The painter's textures belong to the renderer, so it has to go first.
  impl_->painter.reset();
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
}

void Window::Present(const DrawList& list) {
  uint64_t h = list.Hash();
  if (!impl_->dirty && h == impl_->lastHash) return;  // nothing new to show
  impl_->lastHash = h;
  impl_->dirty = false;
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(impl_->renderer, &outW, &outH);
  float scale = std::min(outW / kCanvasWidth, outH / kCanvasHeight);
  SDL_SetRenderDrawColor(impl_->renderer, 20, 24, 40, 255);
  SDL_RenderClear(impl_->renderer);
  // The floor of 0.25 keeps text rendering workable when the window is tiny or reports no size. It
  // does not change the layout, which the logical size governs.
  impl_->painter->Paint(list, std::max(0.25f, scale));
  SDL_RenderPresent(impl_->renderer);
  presented_ = true;
  ++presents_;
}

// Uses the canvas size, not the window's current size.
bool Window::SaveScreenshot(const DrawList& list, const std::string& pngPath) { return PaintToPng(list, pngPath); }

bool Window::SaveScreenshotAt(const DrawList& list, const std::string& pngPath, int width, int height) {
  return PaintToPng(list, pngPath, width, height);
}


namespace {
// The four keys listed keep fixed, capitalised names; others get SDL's name in lower case, so the
// left arrow is "left" and the A key is "a".
std::string KeyName(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_RETURN: return "Return";
    case SDLK_ESCAPE: return "Escape";
    case SDLK_AC_BACK: return "Back";
    default: break;
  }
  const char* n = SDL_GetKeyName(k);
  std::string s = n ? n : "";
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}
}  // namespace

bool Window::PumpEvents(InputQueue& queue, Engine& engine) {
  SDL_Event e;
  bool alive = true;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      // Quit does not stop the loop: events queued behind it are still delivered before false is
      // returned.
      case SDL_QUIT: alive = false; break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
          queue.Push({e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp,
                      {static_cast<float>(e.button.x), kCanvasHeight - static_cast<float>(e.button.y)},
                      {}});
        break;
      case SDL_MOUSEMOTION:
        queue.Push({InputEvent::Kind::PointerMove,
                    {static_cast<float>(e.motion.x), kCanvasHeight - static_cast<float>(e.motion.y)},
                    {}});
        break;
      case SDL_TEXTINPUT: queue.Push({InputEvent::Kind::Text, {}, e.text.text}); break;
      case SDL_KEYDOWN: queue.Push({InputEvent::Kind::KeyDown, {}, KeyName(e.key.keysym.sym)}); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          impl_->dirty = true;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          int pw = 0, ph = 0;
          if (SDL_GetRendererOutputSize(impl_->renderer, &pw, &ph) == 0) Device::SetScreenSize(pw, ph);
        }
        if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
          engine.NotifyResumed();
        break;
      case SDL_APP_DIDENTERFOREGROUND: engine.NotifyResumed(); break;
      default: break;
    }
  }
  return alive;
}

void RunWindowLoop(Engine& engine, UISystem& ui, Window& window, std::chrono::steady_clock::time_point processStart) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  uint64_t lastPresents = 0;
  int unchangedFrames = 0;
  while (!engine.quitRequested()) {
    auto frameStart = Clock::now();
    // Asked before PumpEvents, which empties the queue. An event that ended the previous frame's
    // wait is still queued here, because waiting with a null pointer does not remove it.
    bool hadInput = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (!window.PumpEvents(ui.input(), engine)) break;
    double dt = std::chrono::duration<double>(frameStart - last).count();
    last = frameStart;
    bool shownBefore = window.presentedOnce();
    // A long stall advances the engine by a tenth of a second at most: after three seconds away,
    // dt is still 0.1.
    engine.Step(std::clamp(dt, 0.0, 0.1));
    if (!shownBefore && window.presentedOnce())
      std::fprintf(stderr, "first frame on glass after %.0f ms\n",
                   std::chrono::duration<double, std::milli>(Clock::now() - processStart).count());
    // The window already compared this frame with the last one it showed.
    bool changed = window.presentCount() != lastPresents;
    lastPresents = window.presentCount();
    // Input resets the count even if it changed nothing on screen, so the loop is back at full
    // rate while the player is active.
    unchangedFrames = (!changed && !hadInput) ? unchangedFrames + 1 : 0;
    // Active: about 60 frames a second. Idle (nothing changed for half a
    // second): about 10, or sooner when a timed wait falls due.
    double budget = unchangedFrames > 30 ? 0.1 : 1.0 / 60;
    double wake = engine.NextWake();
    // With engine time 12.00 and a wake-up due at 12.04, the idle wait shrinks from 0.1 to 0.04
    // seconds. An overdue wake-up gives a budget of 0.
    if (unchangedFrames > 30 && wake >= 0) budget = std::min(budget, std::max(0.0, wake - engine.time()));
    // A negative wake time cancels the idle slowdown and keeps the full rate.
    if (unchangedFrames > 30 && wake < 0) budget = 1.0 / 60;
    double spent = std::chrono::duration<double>(Clock::now() - frameStart).count();
    // If 5 ms of a 16.7 ms budget are spent, this waits 11 ms. An event ends the wait early, so
    // input need not sit out an idle pause.
    int ms = static_cast<int>((budget - spent) * 1000);
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
  }
}

}  // namespace platform::sdl
