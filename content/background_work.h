#pragma once
// A small pool of worker threads for work that must not stall the frame
// loop (decoding downloaded pictures and sounds, rasterising bundled art).
// Jobs touch no engine objects: they fill a result that a routine on the
// main thread picks up on a later frame (see BackgroundResult).
#include <atomic>
#include <functional>
#include <memory>

namespace Marblemoor {

// Soon: work someone is waiting for (a level's downloads). Later: work that
// may wait behind it (bundled art loaded ahead of need).
enum class Urgency { Soon, Later };

class BackgroundWork {
 public:
  // Queues a job for the pool (started on first use, at least two threads).
  // Jobs run in the order queued, every Soon job before any Later one. Jobs
  // still queued when the process ends are dropped.
  static void Run(std::function<void()> job, Urgency urgency = Urgency::Soon);
  // Jobs queued or running.
  static std::size_t Pending();
};

// A value made off the main thread, read on it once ready() holds.
template <class T>
struct BackgroundResult {
  T value{};
  std::atomic<bool> done{false};
  bool ready() const { return done.load(std::memory_order_acquire); }
  void Finish() { done.store(true, std::memory_order_release); }
};

// Runs make() on the pool; the result reads ready() once it has finished.
template <class T, class Make>
std::shared_ptr<BackgroundResult<T>> RunInBackground(Make make, Urgency urgency = Urgency::Soon) {
  auto result = std::make_shared<BackgroundResult<T>>();
  BackgroundWork::Run([result, make = std::move(make)]() mutable {
    // A job that throws still finishes, with the default value, so that no
    // routine waits for it forever.
    try {
      result->value = make();
    } catch (...) {
      result->Finish();
      throw;
    }
    result->Finish();
  }, urgency);
  return result;
}

}  // namespace Marblemoor
