// A window showing two idle characters (they blink) over a sky whose clouds
// drift two canvas units a second, for measuring what such a screen costs
// (bench/characters-idle-window.sh). Prints the frames stepped and the
// frames presented when it ends.
//   characters_window [SECONDS]   (default 14)
#include <cstdio>
#include <cstdlib>

#include "characters_scene.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/ui_system.h"
#include "platform/world2d.h"

using namespace platform;

namespace {
struct QuitAfter : ComponentOf<QuitAfter> {
  float seconds = 14;
  void Update() override {
    if (engine().time() >= seconds) engine().RequestQuit();
  }
};
}  // namespace

int main(int argc, char** argv) {
  const float seconds = argc > 1 ? static_cast<float>(std::atof(argv[1])) : 14.f;
  Log::SetEcho(false);
  if (!sdl::InitSdl(false) || !sdl::HasDisplay()) {
    std::fprintf(stderr, "characters_window: no display\n");
    return 1;
  }
  benchchars::UseBuiltAssets();
  int rc = 0;
  {
    Engine engine{EngineOptions{"", true, 1}};
    auto* ui = engine.AddSystem(std::make_unique<UISystem>(engine));
    World2D::Install(engine, *ui);
    engine.RegisterScene("Idle", [](Scene& s) { benchchars::BuildIdleScene(s, 2, 2); });
    Scene* scene = engine.LoadSceneNow("Idle");
    engine.CreateObjectIn(*scene, "quit")->AddComponent<QuitAfter>()->seconds = seconds;
    auto window = sdl::Window::Open("Characters", 1280, 720);
    if (!window) {
      rc = 1;
    } else {
      ui->SetPresenter(window.get());
      sdl::RunWindowLoop(engine, *ui, *window, std::chrono::steady_clock::now());
      std::printf("frames stepped: %llu, presented: %llu over %.1f s\n",
                  static_cast<unsigned long long>(engine.frameCount()),
                  static_cast<unsigned long long>(window->presentCount()), seconds);
    }
  }
  sdl::QuitSdl();
  return rc;
}
