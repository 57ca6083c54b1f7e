#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <mutex>
#include <thread>

#include "server/worker_pool.h"

using namespace std::chrono_literals;

namespace {

// A gate that jobs wait at until the test opens it.
struct PoolGate {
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

TEST(WorkerPool, RunsOnItsThreadsAndRefusesWhenItsQueueIsFull) {
  PoolGate gate;
  std::atomic<int> done{0};
  server::WorkerPool pool(3, 2);
  EXPECT_EQ(pool.ThreadCount(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(pool.TrySubmit([&] {
      gate.Wait();
      ++done;
    }));
    ASSERT_TRUE(gate.WaitForWaiting(i + 1));
  }
  // Every thread is busy: two jobs may wait, the next is refused at once.
  EXPECT_TRUE(pool.TrySubmit([&] { ++done; }));
  EXPECT_TRUE(pool.TrySubmit([&] { ++done; }));
  EXPECT_EQ(pool.Queued(), 2u);
  EXPECT_FALSE(pool.TrySubmit([&] { done += 100; }));
  gate.Open();
  for (int i = 0; i < 500 && done < 5; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(done, 5);
  // With room again, jobs are taken.
  EXPECT_TRUE(pool.TrySubmit([&] { ++done; }));
  for (int i = 0; i < 500 && done < 6; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(done, 6);
}

TEST(WorkerPool, JobsOfOneKeyRunOneAtATimeInOrderBesideOtherKeys) {
  PoolGate gate;
  server::WorkerPool pool(4, 16);
  std::mutex mutex;
  std::vector<std::string> order;
  auto note = [&](std::string what) {
    std::lock_guard lock(mutex);
    order.push_back(std::move(what));
  };
  // The first job of key "a" holds its key; the other "a" jobs wait behind
  // it even though threads are free, while "b" and unkeyed jobs run.
  ASSERT_TRUE(pool.TrySubmit([&] { gate.Wait(); note("a1"); }, "a"));
  ASSERT_TRUE(gate.WaitForWaiting(1));
  ASSERT_TRUE(pool.TrySubmit([&] { note("a2"); }, "a"));
  ASSERT_TRUE(pool.TrySubmit([&] { note("a3"); }, "a"));
  ASSERT_TRUE(pool.TrySubmit([&] { note("b1"); }, "b"));
  ASSERT_TRUE(pool.TrySubmit([&] { note("free"); }));
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard lock(mutex);
      if (order.size() >= 2) break;
    }
    std::this_thread::sleep_for(5ms);
  }
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()), (std::set<std::string>{"b1", "free"}));
  }
  EXPECT_EQ(pool.Queued(), 2u);  // a2 and a3 count against the queue
  gate.Open();
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard lock(mutex);
      if (order.size() >= 5) break;
    }
    std::this_thread::sleep_for(5ms);
  }
  std::lock_guard lock(mutex);
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(order.begin() + 2, order.end()), (std::vector<std::string>{"a1", "a2", "a3"}));
}

TEST(WorkerPool, ShutdownFinishesRunningJobsDropsWaitingOnesAndRefusesNewOnes) {
  PoolGate gate;
  std::atomic<int> finished{0};
  std::atomic<int> dropped{0};
  auto pool = std::make_unique<server::WorkerPool>(1, 4);
  ASSERT_TRUE(pool->TrySubmit([&] {
    gate.Wait();
    ++finished;
  }));
  ASSERT_TRUE(gate.WaitForWaiting(1));
  // A waiting job whose captures are destroyed, not run, when dropped.
  auto witness = std::shared_ptr<int>(new int(0), [&](int* p) {
    ++dropped;
    delete p;
  });
  ASSERT_TRUE(pool->TrySubmit([witness, &finished] { finished += 100; }));
  witness.reset();
  std::thread opener([&] {
    std::this_thread::sleep_for(50ms);
    gate.Open();
  });
  pool->Shutdown();
  opener.join();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(dropped, 1);
  EXPECT_FALSE(pool->TrySubmit([&] { finished += 1000; }));
  pool.reset();
  EXPECT_EQ(finished, 1);
}

}  // namespace
