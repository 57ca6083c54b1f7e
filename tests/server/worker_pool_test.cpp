#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "server/worker_pool.h"

using namespace std::chrono_literals;

namespace {

// A gate that jobs wait at until the test opens it.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int waiting = 0;

  void Wait() {
    std::unique_lock lock(mutex);
    ++waiting;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
  }
  bool WaitForWaiting(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, [&] { return waiting >= count; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

TEST(WorkerPool, GrowsWhileEveryThreadIsBusyUpToItsLimit) {
  Gate gate;
  std::atomic<int> done{0};
  server::WorkerPool pool(6);
  for (int i = 0; i < 6; ++i) pool.enqueue([&] { gate.Wait(); ++done; });
  // All six run at once: none waits for another to finish.
  EXPECT_TRUE(gate.WaitForWaiting(6));
  EXPECT_EQ(pool.ThreadCount(), 6u);
  // Beyond the limit jobs queue instead of adding threads.
  for (int i = 0; i < 4; ++i) pool.enqueue([&] { ++done; });
  EXPECT_EQ(pool.ThreadCount(), 6u);
  gate.Open();
  pool.shutdown();  // runs what is queued, then joins
  EXPECT_EQ(done.load(), 10);
}

TEST(WorkerPool, ReusesIdleThreads) {
  server::WorkerPool pool(100);
  for (int round = 0; round < 20; ++round) {
    std::mutex mutex;
    std::condition_variable finished;
    bool ran = false;
    pool.enqueue([&] {
      std::lock_guard lock(mutex);
      ran = true;
      finished.notify_all();
    });
    std::unique_lock lock(mutex);
    ASSERT_TRUE(finished.wait_for(lock, 5s, [&] { return ran; }));
  }
  // One job at a time never needs more than a couple of threads (a thread
  // may still be on its way back to idle when the next job comes).
  EXPECT_LE(pool.ThreadCount(), 3u);
}

}  // namespace
