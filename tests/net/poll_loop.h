#pragma once
// Drives an Http backend the way the frame loop does: Poll() again and
// again until a condition holds or a wall-clock bound runs out.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/http.h"

namespace nettest {

struct PollStats {
  std::chrono::nanoseconds longest{0};
  long polls = 0;
};

template <class Pred>
bool PollUntil(platform::Http& http, Pred done, std::chrono::milliseconds bound, PollStats* stats = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    const auto before = std::chrono::steady_clock::now();
    http.Poll();
    const auto took = std::chrono::steady_clock::now() - before;
    if (stats) {
      stats->longest = std::max<std::chrono::nanoseconds>(stats->longest, took);
      ++stats->polls;
    }
    std::this_thread::yield();
  }
  return true;
}

}  // namespace nettest
