// The stage map: laying out a generated 500-stage world (a binary tree of
// unlocks in which some stages also open a leaf of the next branch, so
// those leaves have two parents), and one frame of the booted game showing
// that world's map (500 buttons and their roads), left alone and scrolling.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/game.h"
#include "content/asset_manager.h"
#include "platform/log.h"
#include "shell/ui_route_controller.h"
#include "world/stage_layout.h"
#include "world/stage_select/world_map.h"
#include "world/world_builder.h"
#include "world/world_select_state.h"

using namespace Marblemoor;

namespace {

constexpr int kStages = 500;

std::vector<std::string> Unlocks(int i) {
  std::vector<std::string> u;
  for (int c : {2 * i, 2 * i + 1})
    if (c <= kStages) u.push_back(std::to_string(c));
  if (i >= 130 && i < 250 && i % 10 == 0) u.push_back(std::to_string(2 * (i + 1)));  // a merge
  return u;
}

StageDictionary World() {
  StageDictionary d;
  for (int i = 1; i <= kStages; ++i) {
    Stage s;
    s.ID = std::to_string(i);
    s.levelID = 1000 + i;
    s.unlocks = Unlocks(i);
    s.unlocked = i < 40;
    s.starsEarned = i < 30 ? 1 + i % 3 : 0;
    d[s.ID] = s;
  }
  return d;
}

void BM_LayOut500StageWorld(benchmark::State& state) {
  StageDictionary stages = World();  // no unsent progress: the walk leaves the stages as they are
  size_t roads = 0;
  for (auto _ : state) {
    StageLayout layout = LayOutStages(stages, {}, "p");
    MakeAllRoads(layout, {});
    roads = 0;
    for (auto& [id, node] : layout.nodes) roads += node.roads.size();
    benchmark::DoNotOptimize(layout);
  }
  state.counters["stages"] = kStages;
  state.counters["roads"] = static_cast<double>(roads);
}
BENCHMARK(BM_LayOut500StageWorld)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

nlohmann::json WorldJson() {
  nlohmann::json stages = nlohmann::json::array();
  for (int i = 1; i <= kStages; ++i)
    stages.push_back({{"stageId", i}, {"worldId", 3}, {"levelId", 1000 + i}, {"gameType", "TrueOrFalse"},
                      {"unlocks", Unlocks(i)}, {"isLocked", i >= 40}, {"starsEarned", i < 30 ? 1 + i % 3 : 0}});
  return stages;
}

// Boots the game, shows the 500-stage map and times its frames; `scroll`
// moves the map by that many canvas units a frame, up and down along it,
// as a dragging finger would (0: the map left alone).
void MapFrames(benchmark::State& state, float scroll) {
  platform::Log::SetEcho(std::getenv("MM_ECHO") != nullptr);
  GameSettings s;
  s.dataDir = "/tmp/mm-bench-stage-map";
  s.headless = true;
  s.memoryPrefs = true;
  s.api = "http://127.0.0.1:9";
  Game game(s);
  game.Boot();
  game.engine().Advance(0.5);
  // The map waits for the monsters' art and the world's character, both
  // loaded in the background: load them first, so that the map is built on
  // its first frames. (The loading world is remembered class-wide, so a
  // map opened in a later repetition would not start the load itself.)
  using Clock = std::chrono::steady_clock;
  auto stepUntil = [&](auto done) {
    const auto end = Clock::now() + std::chrono::seconds(120);
    while (!done() && Clock::now() < end) {
      game.engine().Step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  };
  AssetManager* assets = AssetManager::GetInstance();
  if (!assets) {
    state.SkipWithError("no asset manager");
    return;
  }
  assets->LoadWorldSprites();
  assets->LoadWorldAnimations(3);
  if (!stepUntil([&] { return assets->monsterCollection && assets->GetWorldAnims(3); })) {
    state.SkipWithError("the monsters' art did not load");
    return;
  }
  WorldSelectState::worldIcons = assets->monsterCollection;
  WorldBuilder::curWorld = 3;
  WorldBuilder::theme = "forest";
  WorldBuilder::stagesJSON = WorldJson();
  WorldBuilder::mostRecentStage = "20";
  if (auto* routes = Lumora::UI::UIRouteController::getInstance()) routes->InvokeRoute("GoTo_StageSelect");
  auto built = [] { return StageMap::WorldBuilder::instance && StageMap::WorldBuilder::instance->worldIsParsed; };
  if (!stepUntil(built)) {
    state.SkipWithError("the stage map was not built");
    return;
  }
  game.engine().Advance(1);
  StageMap::WorldBuilder* map = StageMap::WorldBuilder::instance.get();
  float direction = 1;
  for (auto _ : state) {
    if (scroll != 0 && map->rect) {
      const float before = map->rect->anchoredPosition.y;
      map->rect->anchoredPosition.y += direction * scroll;
      map->ClampMap();
      if (map->rect->anchoredPosition.y == before) direction = -direction;  // an end of the map: back
    }
    game.engine().Step(1.0 / 60);
  }
  state.counters["buttons"] = static_cast<double>(map->dictionaryStageButtons.size());
}

void BM_StageMapFrameWith500Buttons(benchmark::State& state) { MapFrames(state, 0); }
void BM_StageMapScrollingFrameWith500Buttons(benchmark::State& state) { MapFrames(state, 24); }
// A fixed number of frames (ten seconds of the map, left alone or dragged
// along at 1,440 units a second), so that every repetition measures the
// same frames.
BENCHMARK(BM_StageMapFrameWith500Buttons)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StageMapScrollingFrameWith500Buttons)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
