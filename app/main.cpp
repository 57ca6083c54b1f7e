// marblemoor: plays the game in a window, or headless on the virtual clock.
#include <chrono>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "accounts/sign_in_inspect.h"
#include "app/game.h"
#include "app/options.h"
#include "app/scenario.h"
#include "platform/device.h"
#include "platform/instance_lock.h"
#include "platform/log.h"
#include "platform/sdl/sdl_backend.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int sig) { g_stop = sig; }

// Pictures are decoded on worker threads and screens come and go: with
// glibc's defaults each worker keeps an allocation arena of its own and
// freed picture memory stays with the process long after a screen is gone
// (about 20 MB of a stage's resident memory). Two arenas and a low trim
// threshold hand it back.
void ReturnFreedMemoryToTheSystem() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 2);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const auto processStart = std::chrono::steady_clock::now();
  ReturnFreedMemoryToTheSystem();
  auto parsed = Marblemoor::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "marblemoor: " << parsed.error << "\n";
    Marblemoor::PrintUsage();
    return 2;
  }
  Marblemoor::Options& options = parsed.options;
  Marblemoor::GameSettings& settings = options.settings;
  if (options.help) {
    Marblemoor::PrintUsage();
    return 0;
  }
  if (options.inspectSignIn) {
    platform::Log::SetEcho(false);
    return Marblemoor::InspectSignInFile(*options.inspectSignIn, std::cout, std::cerr, platform::MakeDesktopKeyStore());
  }
  const std::string& scenario = options.scenario;
  const long frames = options.frames;
  const bool accelerated = options.accelerated;
  // In a window SDL turns these signals into a quit event itself.
  if (settings.headless) {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
  }

  // A second game on the same data folder would share its preferences and
  // sign-in files with this one: it is refused.
  if (settings.dataDir.empty()) settings.dataDir = platform::Device::DefaultDataFolder();
  std::string lockProblem;
  auto lock = platform::InstanceLock::Acquire(settings.dataDir, lockProblem);
  if (!lock) {
    std::cerr << "marblemoor: " << lockProblem << "; close it first, or give this one its own --data-dir\n";
    return 1;
  }

  if (!platform::sdl::InitSdl(settings.headless, accelerated)) return 1;
  if (!settings.headless && !platform::sdl::HasDisplay()) {
    std::cerr << "marblemoor: no display; use --headless\n";
    platform::sdl::QuitSdl();
    return 1;
  }
  int rc = 0;
  {
    Marblemoor::Game game(settings);
    if (!game.Boot()) {
      std::cerr << "marblemoor: the configuration could not be read (see the log above)\n";
      rc = 1;
    }
    if (rc == 0 && options.stage) Marblemoor::LaunchStage(game.engine(), *options.stage);
    if (rc == 0 && settings.headless) {
      platform::sdl::OffscreenPresenter offscreen;
      game.SetPresenter(&offscreen);
      if (!scenario.empty()) {
        Marblemoor::ScenarioRunner runner(game, offscreen);
        runner.SetStopFlag(&g_stop);
        rc = runner.Run(scenario);
      } else {
        // A bounded run goes as fast as it can; an open-ended one (a bot
        // or a server-side run) keeps pace with the wall clock.
        auto next = std::chrono::steady_clock::now();
        for (long f = 0; (frames < 0 || f < frames) && !g_stop && !game.engine().quitRequested(); ++f) {
          game.engine().Step(1.0 / 60);
          if (frames < 0) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
          }
        }
      }
    } else if (rc == 0) {
      auto window = platform::sdl::Window::Open("Marblemoor", 1280, 720);
      if (!window) {
        rc = 1;
      } else {
        game.SetPresenter(window.get());
        platform::sdl::RunWindowLoop(game.engine(), game.ui(), *window, processStart);
      }
    }
  }
  platform::sdl::QuitSdl();
  if (g_stop != 0) rc = 128 + g_stop;  // stopped by a signal, not finished
  return rc;
}
