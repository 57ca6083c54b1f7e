// One headless frame with 20 rigged characters standing idle (blinking,
// eyes placed every frame, mouths checked), half of them talking, over a
// sky whose clouds drift; the frame includes painting the world.
#include <benchmark/benchmark.h>

#include "audio/characters/rigs.h"
#include "characters_scene.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/ui_system.h"
#include "platform/world2d.h"

using namespace platform;

namespace {

void BM_FrameWith20Characters(benchmark::State& state) {
  Log::SetEcho(false);
  sdl::InitSdl(true);
  benchchars::UseBuiltAssets();
  Engine engine{EngineOptions{"", true, 1}};
  auto* ui = engine.AddSystem(std::make_unique<UISystem>(engine));
  World2D* world = World2D::Install(engine, *ui);
  engine.RegisterScene("Idle", [](Scene& s) { benchchars::BuildIdleScene(s, 20, 2); });
  engine.LoadSceneNow("Idle");
  const bool talking = state.range(0) != 0;
  if (talking)
    for (auto* a : engine.FindAllOfType<Animator>()) {
      const int talk = a->LayerIndex("Talk Layer");
      if (talk >= 0) a->SetLayerWeight(talk, 1);
      if (a->HasParameter("Talking")) a->SetBool("Talking", true);
    }
  engine.Advance(2);
  size_t commands = 0;
  for (auto _ : state) {
    engine.Step(1.0 / 60);
    DrawList d;
    world->PaintWorld(d);
    commands = d.cmds.size();
    benchmark::DoNotOptimize(d.cmds.data());
  }
  state.counters["drawCommands"] = static_cast<double>(commands);
}
BENCHMARK(BM_FrameWith20Characters)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
