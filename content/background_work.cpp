/*
 * Runs queued jobs on one process-wide pool of worker threads fed by two queues, the later one
 * served only when the soon one is empty. Callers add under the mutex and wake one worker, which
 * takes a job, runs it unlocked and then lowers the pending count.
 */
#include "content/background_work.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"

namespace Marblemoor {

namespace {

class Pool {
 public:
  Pool() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Half the cores, but at least 2 and at most 4 threads: 2 cores give 2, 6 give 3 and 16 give
    // 4.
    const unsigned count = std::clamp(cores / 2, 2u, 4u);
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
  }
  // Drops queued jobs but waits in join for those already running, so a long job delays the end of
  // the process.
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      soon_.clear();
      later_.clear();
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void Add(std::function<void()> job, Urgency urgency) {
    {
      std::lock_guard lock(mutex_);
      (urgency == Urgency::Soon ? soon_ : later_).push_back(std::move(job));
      ++pending_;
    }
    wake_.notify_one();
  }
  std::size_t Pending() {
    std::lock_guard lock(mutex_);
    return pending_;
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !soon_.empty() || !later_.empty(); });
        if (stopping_) return;
        auto& queue = soon_.empty() ? later_ : soon_;
        // Moved out under the lock and run after its release, so other workers can take jobs and
        // callers can add them meanwhile.
        job = std::move(queue.front());
        queue.pop_front();
      }
      // An exception that left a thread's function would end the process, so it is logged and the
      // worker goes on.
      try {
        job();
      } catch (const std::exception& e) {
        platform::Log::Exception(std::string("Exception in background work: ") + e.what(), "");
      } catch (...) {
        platform::Log::Exception("Exception in background work", "");
      }
      std::lock_guard lock(mutex_);
      // Lowered only after the job has run, whether or not it threw, so Pending includes running
      // jobs.
      --pending_;
    }
  }

  // Guards both queues, pending_ and stopping_.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> soon_;
  std::deque<std::function<void()>> later_;
  std::vector<std::thread> threads_;
  std::size_t pending_ = 0;
  bool stopping_ = false;
};

Pool& Shared() {
  static Pool pool;
  return pool;
}

}  // namespace

void BackgroundWork::Run(std::function<void()> job, Urgency urgency) { Shared().Add(std::move(job), urgency); }

std::size_t BackgroundWork::Pending() { return Shared().Pending(); }

}  // namespace Marblemoor
