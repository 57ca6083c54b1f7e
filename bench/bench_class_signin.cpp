// A class of 30 students signing in at once, as the game does it: the
// class by its code, then each child's player code, the profile and the
// world list (world select's data). The service runs on two cores
// (cores 0 and 1; this benchmark's clients on the others).
// Target: all 30 done in under 3 s with no error.
#include <benchmark/benchmark.h>
#include <sched.h>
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

#include "tests/support/http_client.h"
#include "tests/support/service_process.h"
#include "tests/support/temp_dir.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Both ends are inclusive and the range is cut to the reported core count: with 8 cores, PinTo(2,
// 63) selects 2 to 7. An empty selection leaves the affinity as it was.
void PinTo(int from, int to) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  for (int i = from; i <= to && i < cores; ++i) CPU_SET(i, &set);
  if (CPU_COUNT(&set) > 0) sched_setaffinity(0, sizeof set, &set);
}

struct Answer {
  int status = 0;
  json body;
};

// Opens a client of its own on each call, so threads can call this at the same time without
// sharing a connection. The token goes into the header as it stands, and a GET ignores body.
Answer Call(int port, const std::string& method, const std::string& path, const std::string& token, const json& body) {
  testsupport::HttpClient client(port);
  client.SetTimeout(std::chrono::seconds(60));
  testsupport::HttpHeaders headers;
  if (!token.empty()) headers.emplace_back("Authorization", token);
  auto res = method == "GET" ? client.Get(path, headers) : client.Post(path, body.dump(), headers);
  // No response at all comes back as status 0 with a null body, so it fails every comparison with
  // 200.
  if (!res) return {};
  // With exceptions off, a body that isn't JSON becomes a discarded value instead of throwing
  // here.
  return {res.status, json::parse(res.body, nullptr, false)};
}

void BM_ClassOf30SignsIn(benchmark::State& state) {
  testsupport::TempDir dir;
  std::filesystem::copy(std::filesystem::path(MM_SOURCE_DIR) / "tests/support/game-content", dir / "content",
                        std::filesystem::copy_options::recursive);
  PinTo(0, 1);  // the service inherits cores 0 and 1
  testsupport::ServiceProcess service(
      {"--port", "0", "--data-dir", (dir / "data").string(), "--content", (dir / "content").string()});
  PinTo(2, 63);
  const int port = service.WaitListening(std::chrono::seconds(30));
  if (port == 0) {
    state.SkipWithError("the service did not start");
    return;
  }
  // A teacher makes the class; the roster answer gives every child's code.
  Call(port, "POST", "/user/registeruser", "",
       {{"username", "teacher@example.com"}, {"password", "long enough"}, {"userType", "Teacher"}});
  const std::string teacher =
      Call(port, "POST", "/user/authenticate", "", {{"username", "teacher@example.com"}, {"password", "long enough"}})
          .body.value("token", "");
  Answer group = Call(port, "POST", "/group", teacher, {{"groupName", "Room 1"}});
  json children = json::array();
  for (int i = 0; i < 30; ++i) children.push_back({{"firstName", "Kid" + std::to_string(i)}, {"lastName", "Ray"}});
  Answer roster = Call(port, "POST", "/group/" + group.body.value("_id", "") + "/roster", teacher, children);
  if (roster.status != 200) {
    state.SkipWithError("the class could not be made");
    return;
  }
  const std::string classCode = group.body["groupCode"];
  // Shared by all the threads below, which only read it. Child i takes entry i, so the roster must
  // hold at least 30 entries.
  const json entries = roster.body["roster"];

  for (auto _ : state) {
    std::atomic<int> errors{0};
    // Sized up front so that each thread writes only its own slot and no lock is needed; errors is
    // shared and therefore atomic.
    std::vector<double> doneMs(30);
    const auto start = Clock::now();
    std::vector<std::thread> tablets;
    for (int i = 0; i < 30; ++i) {
      tablets.emplace_back([&, i] {
        Answer found = Call(port, "GET", "/group?groupCode=" + classCode, "", {});
        const json& me = entries[i];
        Answer signedIn = Call(port, "POST", "/user/authenticate", "",
                               {{"username", me["username"]}, {"password", me["playerCode"]}});
        // value() throws on anything but an object, and an exception leaving a thread would end
        // the process. A failed sign-in gives an empty token instead, and the later calls go out
        // without the header.
        const std::string token = signedIn.body.is_object() ? signedIn.body.value("token", "") : "";
        Answer profile = Call(port, "GET", "/user", token, {});
        Call(port, "POST", "/usage", token, {{"action", "LOGGED_IN"}});
        Answer worlds = Call(port, "GET", "/world", token, {});
        // Counts children, not calls: one child with three failed answers adds 1. The usage call's
        // status isn't checked, though its time is part of doneMs.
        if (found.status != 200 || signedIn.status != 200 || profile.status != 200 || worlds.status != 200) ++errors;
        doneMs[static_cast<size_t>(i)] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      });
    }
    for (std::thread& tablet : tablets) tablet.join();
    std::sort(doneMs.begin(), doneMs.end());
    state.counters["errors"] = errors.load();
    state.counters["first_ms"] = doneMs.front();
    // Index 15 of the 30 sorted times is the upper of the two middle values.
    state.counters["median_ms"] = doneMs[15];
    state.counters["last_ms"] = doneMs.back();
  }
  service.Signal(SIGTERM);
  service.WaitExit();
}
// Real time is needed because the main thread mostly sleeps in join, which CPU time would miss.
BENCHMARK(BM_ClassOf30SignsIn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
