// 200 GETs of "/health" in flight at once from the curl backend to the
// reference service on loopback, polled the way the frame loop polls.
// Target: all 200 answered in under 0.5 s.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/http.h"
#include "tests/support/service_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kRequests = 200;

struct RunningService {
  explicit RunningService(int latencyMs) {
    std::filesystem::create_directories(dir / "content");
    process = std::make_unique<testsupport::ServiceProcess>(std::vector<std::string>{
        "--port", "0", "--data-dir", (dir / "data").string(), "--content", (dir / "content").string(),
        "--latency-ms", std::to_string(latencyMs)});
    port = process->WaitListening();
  }
  ~RunningService() {
    process->Signal(SIGTERM);
    process->WaitExit();
  }
  testsupport::TempDir dir;
  std::unique_ptr<testsupport::ServiceProcess> process;
  int port = 0;
};

RunningService& Service(int latencyMs) {
  static RunningService plain(0);
  static RunningService slow(50);
  return latencyMs == 0 ? plain : slow;
}

// Sends kRequests at once and polls until every answer is in.
// Returns false if any answer was not a 200 or the run took over 30 s.
bool RunBatch(platform::Http& http, const std::string& url, long& polls, double& longestPollMs) {
  int answered = 0, ok = 0;
  for (int i = 0; i < kRequests; ++i) {
    http.Send({"GET", url, {}, {}}, [&](const platform::HttpResponse& r) {
      ++answered;
      ok += r.status == 200 ? 1 : 0;
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (answered < kRequests && std::chrono::steady_clock::now() < deadline) {
    const auto before = std::chrono::steady_clock::now();
    http.Poll();
    longestPollMs = std::max(longestPollMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
    ++polls;
    std::this_thread::yield();
  }
  return ok == kRequests;
}

void Concurrent(benchmark::State& state, bool freshClient, int latencyMs) {
  RunningService& service = Service(latencyMs);
  if (service.port == 0) {
    state.SkipWithError("the service did not start");
    return;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(service.port) + "/health";
  auto shared = platform::MakeCurlHttp();
  long polls = 0;
  double longestPollMs = 0;
  if (!freshClient && !RunBatch(*shared, url, polls, longestPollMs)) {  // warm the connection cache
    state.SkipWithError("warm-up failed");
    return;
  }
  polls = 0;
  longestPollMs = 0;
  for (auto _ : state) {
    auto fresh = freshClient ? platform::MakeCurlHttp() : nullptr;
    const auto start = std::chrono::steady_clock::now();
    if (!RunBatch(freshClient ? *fresh : *shared, url, polls, longestPollMs)) {
      state.SkipWithError("not every request was answered with 200");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["requests"] = kRequests;
  // Poll() never waits, but one call may do the socket work of all 200.
  state.counters["longest_poll_ms"] = longestPollMs;
  state.counters["polls_per_batch"] = benchmark::Counter(static_cast<double>(polls) / state.iterations());
  state.counters["req_per_s"] = benchmark::Counter(static_cast<double>(kRequests) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

// A new client each time: 200 new connections per batch.
void BM_Http200Concurrent_NewConnections(benchmark::State& state) { Concurrent(state, true, 0); }
// One client kept across batches: its connections are reused.
void BM_Http200Concurrent_ReusedConnections(benchmark::State& state) { Concurrent(state, false, 0); }
// Each answer delayed 50 ms by the service: a batch takes about one delay
// only if all 200 really are in flight together.
void BM_Http200Concurrent_50msLatency(benchmark::State& state) { Concurrent(state, true, 50); }

BENCHMARK(BM_Http200Concurrent_NewConnections)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Http200Concurrent_ReusedConnections)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Http200Concurrent_50msLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
