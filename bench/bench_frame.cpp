// One headless frame with 1,000 active objects, each with a per-frame
// component and a routine waiting on seconds.
#include <benchmark/benchmark.h>

#include "platform/engine.h"
#include "platform/log.h"

using namespace platform;

namespace {

// Minimal per-frame work: at a step of 1/60 s the angle grows by 1.5.
struct Spinner : ComponentOf<Spinner> {
  float angle = 0;
  void Update() override { angle += engine().deltaTime() * 90; }
};

// Never ends by itself. At 60 steps per virtual second a wait lasts about 30 frames, so most
// frames resume no routine and a few resume all 1,000.
Routine Tick(int* count) {
  for (;;) {
    co_await WaitSeconds{0.5f};
    ++*count;
  }
}

void BM_FrameWith1000Objects(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine{EngineOptions{"", true, 1}};
  engine.RegisterScene("S", [](Scene&) {});
  Scene* s = engine.LoadSceneNow("S");
  int ticks = 0;
  for (int i = 0; i < 1000; ++i) {
    Object* o = engine.CreateObjectIn(*s, "o" + std::to_string(i));
    auto* c = o->AddComponent<Spinner>();
    c->StartRoutine(Tick(&ticks));
  }
  // One untimed step takes first-frame work out of the measurement.
  engine.Step(1.0 / 60);
  for (auto _ : state) engine.Step(1.0 / 60);
  // A total over the whole loop, not per frame.
  state.counters["routineResumes"] = ticks;
}
BENCHMARK(BM_FrameWith1000Objects)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
