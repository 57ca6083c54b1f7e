// A level's downloads through the asset cache: 100 distinct files (50
// sounds, 50 pictures) from the reference service on loopback, every answer
// delayed 20 ms by the service, requested at once by the item bank and
// polled by the frame loop until its downloads gate opens.
// Target: the gate opens in under 1 s.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/item_bank.h"
#include "content/s3.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "shell/config.h"
#include "tests/content/media_fixtures.h"
#include "tests/support/service_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kItems = 50;  // each names one sound and one picture
constexpr int kLatencyMs = 20;

struct ContentService {
  ContentService() {
    // Half a second of tone (22 KB) and a 96 x 96 picture (37 KB) each.
    for (int i = 0; i < kItems; ++i) {
      const std::string name = "item" + std::to_string(i);
      dir.Write("content/audio/" + name + ".wav", mediatest::ToneWav(11025, 22050, 200 + 10 * i));
      dir.Write("content/sprites/" + name + ".png", mediatest::PatternPng(96, 96, static_cast<uint8_t>(i)));
    }
    process = std::make_unique<testsupport::ServiceProcess>(
        std::vector<std::string>{"--port", "0", "--data-dir", (dir / "data").string(), "--content",
                                 (dir / "content").string(), "--latency-ms", std::to_string(kLatencyMs)});
    port = process->WaitListening();
  }
  ~ContentService() {
    process->Signal(SIGTERM);
    process->WaitExit();
  }
  testsupport::TempDir dir;
  std::unique_ptr<testsupport::ServiceProcess> process;
  int port = 0;
};

ContentService& Service() {
  static ContentService service;
  return service;
}

nlohmann::json Level() {
  nlohmann::json level = nlohmann::json::array();
  for (int i = 0; i < kItems; ++i) {
    const std::string name = "item" + std::to_string(i);
    level.push_back({{"id", name}, {"itemType", "Word"}, {"audioFile", name}, {"image", name}});
  }
  return level;
}

// An engine with the configuration, the asset cache and the item bank.
struct Game {
  explicit Game(const std::string& root) : engine(platform::EngineOptions{"", true, 1}) {
    engine.SetHttp(platform::MakeCurlHttp());
    const std::string doc = nlohmann::json{{"api", root}, {"contentHost", root + "/"}}.dump();
    engine.RegisterScene("UI", [doc](platform::Scene& scene) {
      platform::Engine& e = *platform::Engine::Current();
      auto* config = e.CreateObjectIn(scene, "Config")->AddComponent<Lumora::UI::Config>();
      config->iOS_Development = config->iOS_Production = doc;
      e.CreateObjectIn(scene, "TopBar")->AddComponent<Marblemoor::S3>();
      e.CreateObjectIn(scene, "ItemBank")->AddComponent<Marblemoor::ItemBank>();
    });
    engine.LoadSceneNow("UI");
    engine.Step(1.0 / 60);
  }
  platform::Engine engine;
};

struct Run {
  bool complete = false;
  int frames = 0;
  double longestFrameMs = 0;
};

// Requests the level and steps frames until the gate opens (bounded by
// 30 s). With paced frames, a frame starts every 1/60 s of wall time, as
// on a device; otherwise frames run back to back.
Run DownloadLevel(Game& game, const nlohmann::json& level, bool paced) {
  Run run;
  Marblemoor::ItemBank* bank = Marblemoor::ItemBank::GetInstance();
  bank->DownloadLevelAssets(level);
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(30);
  auto nextFrame = start;
  while (!(run.complete = bank->DownloadsComplete())) {
    if (std::chrono::steady_clock::now() > deadline) break;
    if (paced) {
      nextFrame += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(nextFrame);
    }
    const auto before = std::chrono::steady_clock::now();
    game.engine.Step(1.0 / 60);
    run.longestFrameMs = std::max(
        run.longestFrameMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
    ++run.frames;
  }
  return run;
}

void LevelDownload(benchmark::State& state, bool freshEngine, bool paced) {
  ContentService& service = Service();
  if (service.port == 0) {
    state.SkipWithError("the reference service did not start");
    return;
  }
  platform::Log::SetEcho(false);
  const std::string root = "http://127.0.0.1:" + std::to_string(service.port);
  const nlohmann::json level = Level();
  std::unique_ptr<Game> kept = freshEngine ? nullptr : std::make_unique<Game>(root);
  if (kept && !DownloadLevel(*kept, level, false).complete) {  // warm the connections
    state.SkipWithError("warm-up failed");
    return;
  }
  double frames = 0, longest = 0;
  for (auto _ : state) {
    std::unique_ptr<Game> fresh = freshEngine ? std::make_unique<Game>(root) : nullptr;
    Game& game = fresh ? *fresh : *kept;
    const auto start = std::chrono::steady_clock::now();
    const Run run = DownloadLevel(game, level, paced);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!run.complete) {
      state.SkipWithError("the downloads gate did not open within 30 s");
      break;
    }
    const auto* cache = Marblemoor::S3::GetInstance();
    if (cache->audioDictionary.size() != kItems || cache->spriteDictionary.size() != kItems) {
      state.SkipWithError("not every file was cached");
      break;
    }
    frames += run.frames;
    longest = std::max(longest, run.longestFrameMs);
  }
  state.counters["files"] = 2 * kItems;
  state.counters["frames"] = benchmark::Counter(frames / std::max<double>(1, state.iterations()));
  state.counters["longest_frame_ms"] = longest;
  platform::Log::SetEcho(true);
}

// New engine and HTTP client each time: 100 new connections, as for the
// first level of a run.
void BM_Level100Files_20msLatency_NewConnections(benchmark::State& state) { LevelDownload(state, true, false); }
// One engine kept across levels: connections reused.
void BM_Level100Files_20msLatency_ReusedConnections(benchmark::State& state) { LevelDownload(state, false, false); }
// As the first, with frames paced at 60 per second of wall time.
void BM_Level100Files_20msLatency_60fps(benchmark::State& state) { LevelDownload(state, true, true); }

BENCHMARK(BM_Level100Files_20msLatency_NewConnections)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Level100Files_20msLatency_ReusedConnections)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Level100Files_20msLatency_60fps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
