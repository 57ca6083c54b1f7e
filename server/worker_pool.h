#pragma once
// The HTTP server's task queue. cpp-httplib keeps a worker busy for as long
// as a kept-alive connection stays open, so a fixed pool smaller than the
// number of clients makes the rest wait for idle connections to time out.
// This pool starts a new thread whenever every thread is busy, up to a
// limit, and keeps it for reuse.
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class WorkerPool final : public httplib::TaskQueue {
 public:
  explicit WorkerPool(size_t maxThreads) : maxThreads_(maxThreads == 0 ? 1 : maxThreads) {}
  ~WorkerPool() override { shutdown(); }

  void enqueue(std::function<void()> job) override;
  // Finishes the queued jobs, then joins every thread.
  void shutdown() override;

  size_t ThreadCount();

 private:
  void Work();

  const size_t maxThreads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace server
