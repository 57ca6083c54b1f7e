// marblemoor: plays the game in a window, or headless on the virtual clock.
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "accounts/sign_in_inspect.h"
#include "app/game.h"
#include "app/scenario.h"
#include "app/stage_launch.h"
#include "platform/log.h"
#include "platform/sdl/sdl_backend.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Usage() {
  std::cout << "usage: marblemoor [--headless] [--scenario FILE] [--frames N] [--data-dir DIR]\n"
               "                  [--config FILE] [--api URL] [--seed N] [--renderer software|accelerated]\n"
               "  no flags        play in a window\n"
               "  --headless      run without a window on the virtual clock\n"
               "  --scenario FILE run a scenario headless; exit 1 on the first failed expectation\n"
               "  --frames N      headless: stop after N frames\n"
               "  --data-dir DIR  keep preferences and usage events in DIR\n"
               "  --config FILE   use this configuration document\n"
               "  --api URL       use this backend service root\n"
               "  --player        sign in a demo player of the reference service (marblemoor-service\n"
               "                  --demo; --demo-player NAME, --demo-sheet FILE) and open world select\n"
               "  --renderer accelerated  draw through the GPU (default: software)\n"
               "  --inspect-sign-in FILE  print the form, user name and loadOnStart of a\n"
               "                  remembered sign-in file (never its password)\n"
               "  --stage W:S     developer: sign in a demo player of the reference service and play\n"
               "                  stage S of world W (--demo-player NAME and --demo-sheet FILE choose\n"
               "                  who; --skip-demo closes the demonstration at once)\n";
}

}  // namespace

int main(int argc, char** argv) {
  const auto processStart = std::chrono::steady_clock::now();
  Marblemoor::GameSettings settings;
  std::string scenario;
  long frames = -1;
  bool accelerated = false;
  std::optional<Marblemoor::StageLaunch> stage;
  std::string demoPlayer, demoSheet;
  bool skipDemo = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](const char* flag) -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "marblemoor: " << flag << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    try {
      if (a == "--headless") settings.headless = true;
      else if (a == "--scenario") scenario = next("--scenario");
      else if (a == "--frames") frames = std::stol(next("--frames"));
      else if (a == "--data-dir") settings.dataDir = next("--data-dir");
      else if (a == "--config") settings.configFile = next("--config");
      else if (a == "--api") settings.api = next("--api");
      else if (a == "--renderer") accelerated = next("--renderer") == "accelerated";
      else if (a == "--seed") settings.seed = std::stoull(next("--seed"));
      else if (a == "--stage") {
        std::string value = next("--stage");
        stage = Marblemoor::ParseStageFlag(value);
        if (!stage) {
          std::cerr << "marblemoor: --stage needs WORLD:STAGE, like 1:3 (got \"" << value << "\")\n";
          return 2;
        }
      } else if (a == "--player") {
        stage = Marblemoor::StageLaunch{};
      } else if (a == "--demo-player") demoPlayer = next("--demo-player");
      else if (a == "--skip-demo") skipDemo = true;
      else if (a == "--demo-sheet") demoSheet = next("--demo-sheet");
      else if (a == "--inspect-sign-in") {
        const std::string file = next("--inspect-sign-in");
        platform::Log::SetEcho(false);
        return Marblemoor::InspectSignInFile(file, std::cout, std::cerr, platform::MakeDesktopKeyStore());
      }
      else if (a == "--help" || a == "-h") {
        Usage();
        return 0;
      } else {
        std::cerr << "marblemoor: unknown option " << a << "\n";
        Usage();
        return 2;
      }
    } catch (const std::exception&) {
      std::cerr << "marblemoor: " << a << " needs a number\n";
      return 2;
    }
  }
  if (!scenario.empty()) settings.headless = true;
  // In a window SDL turns these signals into a quit event itself.
  if (settings.headless) {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
  }

  if (!platform::sdl::InitSdl(settings.headless, accelerated)) return 1;
  int rc = 0;
  {
    Marblemoor::Game game(settings);
    game.Boot();
    if (stage) {
      stage->player = demoPlayer;
      stage->sheet = demoSheet;
      stage->skipDemo = skipDemo;
      Marblemoor::LaunchStage(game.engine(), *stage);
    }
    if (settings.headless) {
      platform::sdl::OffscreenPresenter offscreen;
      game.SetPresenter(&offscreen);
      if (!scenario.empty()) {
        rc = Marblemoor::ScenarioRunner(game, offscreen).Run(scenario);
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
    } else {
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
  return rc;
}
