#pragma once
// A fixed set of threads for the work a request may block on (storage,
// password hashing), off the threads that read and write sockets. The
// queue in front of them is bounded: when it is full a job is refused at
// once, so the caller can answer "busy" instead of letting waits grow
// without end.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace server {

class WorkerPool {
 public:
  // `threads` workers (at least one) and room for `queueLimit` jobs that
  // wait for a worker.
  WorkerPool(size_t threads, size_t queueLimit);
  ~WorkerPool();  // Shutdown()
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues the job; false (and the job is dropped) when the queue is full
  // or the pool is shutting down. Jobs with the same non-empty key run one
  // at a time, in the order they were submitted; jobs of other keys and
  // jobs without a key run beside them.
  bool TrySubmit(std::function<void()> job, const std::string& key = {});
  // Drops the queued jobs, lets running ones finish and joins the threads.
  void Shutdown();
  // The same, waiting at most `bound` for running jobs; false (and the
  // threads left running) when some did not finish in time.
  bool Shutdown(std::chrono::milliseconds bound);

  size_t ThreadCount() const { return threadCount_; }
  size_t Queued();
  // Waits until at least n jobs wait for a worker; false when the bound
  // passed first (for tests that stage a full pool).
  bool WaitQueued(size_t n, std::chrono::milliseconds bound);

 private:
  void Work();

  const size_t threadCount_;
  const size_t queueLimit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable queued_;  // a job joined the queue
  struct Job {
    std::function<void()> run;
    std::string key;
  };
  void Finished(const std::string& key);

  std::deque<Job> jobs_;
  // Keys with a job queued or running, and their jobs waiting behind it.
  std::unordered_map<std::string, std::deque<Job>> keyed_;
  size_t waiting_ = 0;  // in jobs_ and behind keys
  std::vector<std::thread> threads_;
  size_t running_ = 0;
  bool stopping_ = false;
};

}  // namespace server
