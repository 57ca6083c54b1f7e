#include "server/worker_pool.h"

namespace server {

WorkerPool::WorkerPool(size_t threads, size_t queueLimit)
    : threadCount_(threads == 0 ? 1 : threads), queueLimit_(queueLimit) {
  threads_.reserve(threadCount_);
  for (size_t i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() { Shutdown(); }

bool WorkerPool::TrySubmit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || jobs_.size() >= queueLimit_) return false;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::Shutdown() { Shutdown(std::chrono::milliseconds::max()); }

bool WorkerPool::Shutdown(std::chrono::milliseconds bound) {
  std::deque<std::function<void()>> dropped;
  std::vector<std::thread> threads;
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
    wake_.notify_all();
    auto finished = [this] { return running_ == 0; };
    if (bound == std::chrono::milliseconds::max()) {
      wake_.wait(lock, finished);
    } else if (!wake_.wait_for(lock, bound, finished)) {
      return false;
    }
    threads.swap(threads_);
  }
  for (auto& thread : threads) thread.join();
  return true;
}

size_t WorkerPool::Queued() {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      ++running_;
    }
    job();
    job = nullptr;  // what the job holds goes before it counts as done
    std::lock_guard lock(mutex_);
    if (--running_ == 0 && stopping_) wake_.notify_all();
  }
}

}  // namespace server
