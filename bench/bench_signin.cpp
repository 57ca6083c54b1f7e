// Sign-in cost and sign-in bursts.
// - One argon2id hash and one check at the service's cost for passwords
//   (target: 30-150 ms of one core each), and one check of a player code
//   at the cost for codes (about a millisecond).
// - 200 sign-ins sent at once to the reference service while one client
//   keeps asking for a world's stages: the stage answers' p99 during the
//   burst says whether hashing stalls other routes (target: no stall; p99
//   stays within the route's usual 20 ms).
#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "server/secrets.h"
#include "tests/support/demo_sheet.h"
#include "tests/support/http_client.h"
#include "tests/support/service_process.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_HashOnePassword(benchmark::State& state) {
  server::InitSecrets();
  for (auto _ : state) benchmark::DoNotOptimize(server::HashSecret("1,4,0,2"));
}
BENCHMARK(BM_HashOnePassword)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CheckOnePassword(benchmark::State& state) {
  server::InitSecrets();
  const std::string hash = server::HashSecret("1,4,0,2");
  for (auto _ : state) benchmark::DoNotOptimize(server::VerifySecret(hash, "1,4,0,3"));
}
BENCHMARK(BM_CheckOnePassword)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CheckOnePlayerCode(benchmark::State& state) {
  server::InitSecrets();
  const std::string hash = server::HashSecret("1,4,0,2", server::PictureCodeHashCost());
  for (auto _ : state) benchmark::DoNotOptimize(server::VerifySecret(hash, "1,4,0,3"));
}
BENCHMARK(BM_CheckOnePlayerCode)->Unit(benchmark::kMillisecond)->MinTime(1.0);

struct DemoService {
  DemoService() {
    std::filesystem::copy(std::filesystem::path(MM_SOURCE_DIR) / "tests/support/game-content", dir / "content",
                          std::filesystem::copy_options::recursive);
    process = std::make_unique<testsupport::ServiceProcess>(std::vector<std::string>{
        "--port", "0", "--data-dir", (dir / "data").string(), "--content", (dir / "content").string(), "--demo"});
    port = process->WaitListening(std::chrono::seconds(30));
    for (int i = 0; i < 500 && !sheet.Find("student", 3); ++i) {
      sheet = testsupport::ParseDemoSheet(process->Stdout());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~DemoService() {
    process->Signal(SIGTERM);
    process->WaitExit();
  }
  std::string SignIn(const testsupport::DemoAccount& account) {
    testsupport::HttpClient client(port);
    client.SetTimeout(std::chrono::seconds(60));
    auto res = client.Post("/user/authenticate",
                           nlohmann::json{{"username", account.username}, {"password", account.secret}}.dump());
    if (res.status != 200) return {};
    return nlohmann::json::parse(res.body)["token"];
  }
  testsupport::TempDir dir;
  std::unique_ptr<testsupport::ServiceProcess> process;
  testsupport::DemoSheet sheet;
  int port = 0;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

void BM_StagesDuring200SignIns(benchmark::State& state) {
  static DemoService service;
  if (service.port == 0 || !service.sheet.Find("student", 3)) {
    state.SkipWithError("the service did not start");
    return;
  }
  const std::string token = service.SignIn(*service.sheet.Find("student"));
  const bool burst = state.range(0) != 0;
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::atomic<int> signedIn{0};
    std::vector<std::thread> signers;
    const auto start = Clock::now();
    double burstMs = 0;
    if (burst) {
      for (int i = 0; i < 200; ++i) {
        signers.emplace_back([&, i] {
          if (!service.SignIn(*service.sheet.Find("student", static_cast<size_t>(i % 4))).empty()) ++signedIn;
        });
      }
    }
    // One client keeps asking for world 1's stages while the sign-ins run
    // (for a fixed 2 s without a burst).
    std::vector<double> latencies;
    testsupport::HttpClient client(service.port);
    client.SetKeepAlive(state.range(1) != 0);
    const testsupport::HttpHeaders headers{{"Authorization", token}};
    std::thread watcher([&] {
      for (auto& signer : signers) signer.join();
      burstMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      done = true;
    });
    while (burst ? !done.load() : Clock::now() - start < std::chrono::seconds(2)) {
      const auto before = Clock::now();
      auto res = client.Get("/stage/world/1", headers);
      if (res.status != 200) {
        state.SkipWithError("a stage answer failed");
        break;
      }
      latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
    }
    watcher.join();
    state.counters["signins_ok"] = signedIn.load();
    state.counters["burst_ms"] = burstMs;
    state.counters["stage_answers"] = static_cast<double>(latencies.size());
    state.counters["stage_p50_ms"] = Percentile(latencies, 0.50);
    state.counters["stage_p99_ms"] = Percentile(latencies, 0.99);
    state.counters["stage_max_ms"] = Percentile(latencies, 1.0);
  }
}
// Args: burst (0 or 1), stage client keeps its connection (0 or 1).
BENCHMARK(BM_StagesDuring200SignIns)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
