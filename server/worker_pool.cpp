/*
 * Runs submitted jobs on a fixed set of threads, while jobs that share a non-empty key run one at
 * a time in the order they came. TrySubmit puts a job into jobs_, or into its key's chain when
 * that key is already busy; Work takes jobs from jobs_, and Finished moves the key's next one
 * there. waiting_ counts both places, and mutex_ guards all of this state.
 */
#include "server/worker_pool.h"

namespace server {

WorkerPool::WorkerPool(size_t threads, size_t queueLimit)
    : threadCount_(threads == 0 ? 1 : threads), queueLimit_(queueLimit) {
  threads_.reserve(threadCount_);
  for (size_t i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() { Shutdown(); }

bool WorkerPool::TrySubmit(std::function<void()> job, const std::string& key) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || waiting_ >= queueLimit_) return false;
    ++waiting_;
    if (!key.empty()) {
      // A key present in keyed_ has a job queued or running, even if its chain is empty; the first
      // job therefore leaves an empty chain behind.
      auto [chain, fresh] = keyed_.try_emplace(key);
      if (!fresh) {
        chain->second.push_back(Job{std::move(job), key});
        queued_.notify_all();
        return true;  // runs when the key's earlier jobs are done
      }
    }
    jobs_.push_back(Job{std::move(job), key});
  }
  wake_.notify_one();
  queued_.notify_all();
  return true;
}

void WorkerPool::Finished(const std::string& key) {
  if (key.empty()) return;
  auto chain = keyed_.find(key);
  if (chain == keyed_.end()) return;  // dropped by a shutdown
  if (chain->second.empty()) {
    keyed_.erase(chain);
    return;
  }
  // waiting_ stays as it is: the job was counted in TrySubmit and is still waiting.
  jobs_.push_back(std::move(chain->second.front()));
  chain->second.pop_front();
  wake_.notify_one();
}

void WorkerPool::Shutdown() { Shutdown(std::chrono::milliseconds::max()); }

bool WorkerPool::Shutdown(std::chrono::milliseconds bound) {
  // Declared outside the locked block, so dropped jobs are destroyed, unrun, after mutex_ is
  // released.
  std::deque<Job> dropped;
  std::unordered_map<std::string, std::deque<Job>> droppedKeyed;
  std::vector<std::thread> threads;
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
    droppedKeyed.swap(keyed_);
    waiting_ = 0;
    wake_.notify_all();
    auto finished = [this] { return running_ == 0; };
    if (bound == std::chrono::milliseconds::max()) {
      wake_.wait(lock, finished);
    } else if (!wake_.wait_for(lock, bound, finished)) {
      // The threads stay in threads_, so a later call, at the latest the destructor's unbounded
      // one, can still join them.
      return false;
    }
    threads.swap(threads_);
  }
  for (auto& thread : threads) thread.join();
  return true;
}

size_t WorkerPool::Queued() {
  std::lock_guard lock(mutex_);
  return waiting_;
}

bool WorkerPool::WaitQueued(size_t n, std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  return queued_.wait_for(lock, bound, [&] { return waiting_ >= n; });
}

void WorkerPool::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      --waiting_;
      ++running_;
    }
    job.run();
    job.run = nullptr;  // what the job holds goes before it counts as done
    std::lock_guard lock(mutex_);
    Finished(job.key);
    if (--running_ == 0 && stopping_) wake_.notify_all();
  }
}

}  // namespace server
