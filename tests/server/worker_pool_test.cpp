#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <mutex>

#include "gate.h"
#include "server/worker_pool.h"

using namespace std::chrono_literals;
using servertest::Gate;
using servertest::Tally;

namespace {

TEST(WorkerPool, RunsOnItsThreadsAndRefusesWhenItsQueueIsFull) {
  Gate gate;
  Tally done;
  server::WorkerPool pool(3, 2);
  EXPECT_EQ(pool.ThreadCount(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(pool.TrySubmit([&] {
      gate.Wait();
      done.Add();
    }));
    ASSERT_TRUE(gate.WaitForWaiting(i + 1));
  }
  // Every thread is busy: two jobs may wait, the next is refused at once.
  EXPECT_TRUE(pool.TrySubmit([&] { done.Add(); }));
  EXPECT_TRUE(pool.TrySubmit([&] { done.Add(); }));
  EXPECT_EQ(pool.Queued(), 2u);
  EXPECT_FALSE(pool.TrySubmit([&] { done.Add(100); }));
  gate.Open();
  EXPECT_TRUE(done.WaitFor(5));
  EXPECT_EQ(pool.Queued(), 0u);
  // With room again, jobs are taken.
  EXPECT_TRUE(pool.TrySubmit([&] { done.Add(); }));
  EXPECT_TRUE(done.WaitFor(6));
  pool.Shutdown();  // every job has ended: a refused one would show here
  EXPECT_EQ(done.count(), 6);
}

TEST(WorkerPool, JobsOfOneKeyRunOneAtATimeInOrderBesideOtherKeys) {
  Gate gate;
  server::WorkerPool pool(4, 16);
  std::mutex mutex;
  std::vector<std::string> order;
  Tally noted;
  auto note = [&](std::string what) {
    {
      std::lock_guard lock(mutex);
      order.push_back(std::move(what));
    }
    noted.Add();
  };
  // The first job of key "a" holds its key; the other "a" jobs wait behind
  // it even though threads are free, while "b" and unkeyed jobs run.
  ASSERT_TRUE(pool.TrySubmit([&] { gate.Wait(); note("a1"); }, "a"));
  ASSERT_TRUE(gate.WaitForWaiting(1));
  ASSERT_TRUE(pool.TrySubmit([&] { note("a2"); }, "a"));
  ASSERT_TRUE(pool.TrySubmit([&] { note("a3"); }, "a"));
  ASSERT_TRUE(pool.TrySubmit([&] { note("b1"); }, "b"));
  ASSERT_TRUE(pool.TrySubmit([&] { note("free"); }));
  ASSERT_TRUE(noted.WaitFor(2));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()), (std::set<std::string>{"b1", "free"}));
  }
  EXPECT_EQ(pool.Queued(), 2u);  // a2 and a3 count against the queue
  gate.Open();
  ASSERT_TRUE(noted.WaitFor(5));
  std::lock_guard lock(mutex);
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(order.begin() + 2, order.end()), (std::vector<std::string>{"a1", "a2", "a3"}));
}

TEST(WorkerPool, ShutdownFinishesRunningJobsDropsWaitingOnesAndRefusesNewOnes) {
  Gate gate;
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
  // A shutdown bounded in time drops the waiting job at once and reports
  // the running one, which it leaves to finish.
  EXPECT_FALSE(pool->Shutdown(0ms));
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(finished, 0);
  EXPECT_FALSE(pool->TrySubmit([&] { finished += 1000; }));
  // The unbounded one waits for it to end.
  gate.Open();
  pool->Shutdown();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(dropped, 1);
  EXPECT_FALSE(pool->TrySubmit([&] { finished += 1000; }));
  pool.reset();
  EXPECT_EQ(finished, 1);
}

}  // namespace
