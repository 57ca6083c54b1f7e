#pragma once
// A few threads that do nothing but password hashing, so that a burst of
// sign-ins costs a bounded amount of memory (each hash holds tens of MiB)
// and never occupies the threads that answer other routes for long: the
// asking thread waits on its own job only.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace server {

class HashPool {
 public:
  // `threads` jobs run at once; at most `maxWaiting` more wait.
  HashPool(size_t threads, size_t maxWaiting);
  ~HashPool();
  HashPool(const HashPool&) = delete;
  HashPool& operator=(const HashPool&) = delete;

  // Runs the job on a pool thread and returns its result; nothing when too
  // many jobs are already waiting (the caller answers 503).
  template <typename Result>
  std::optional<Result> Run(std::function<Result()> job) {
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
    std::future<Result> result = task->get_future();
    if (!Enqueue([task] { (*task)(); })) return std::nullopt;
    return result.get();
  }

  size_t threads() const { return workers_.size(); }
  // Jobs queued and not yet started.
  size_t waiting() {
    std::lock_guard lock(mutex_);
    return jobs_.size();
  }

 private:
  bool Enqueue(std::function<void()> job);
  void Work();

  const size_t maxWaiting_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// Threads for the hash pool: half the cores this process may use, at least
// two (they run at a lower priority, so on two cores they still leave the
// other routes first call) and at most eight.
size_t DefaultHashThreads();

}  // namespace server
