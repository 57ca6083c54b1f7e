#pragma once
// What server tests hold jobs and handlers with, and wait on instead of
// sleeping: a gate that blocked work waits at until the test opens it, and
// a tally of finished work the test can wait to reach a count.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace servertest {

class Gate {
 public:
  // Blocks until Open(); counts itself as waiting meanwhile.
  void Wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  // True once `count` callers wait (or waited) here; false after the bound.
  bool WaitForWaiting(int count, std::chrono::milliseconds bound = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return waiting_ >= count; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int waiting_ = 0;
};

class Tally {
 public:
  void Add(int n = 1) {
    std::lock_guard lock(mutex_);
    count_ += n;
    changed_.notify_all();
  }
  // True once the count reached `count`; false after the bound.
  bool WaitFor(int count, std::chrono::milliseconds bound = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return count_ >= count; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

}  // namespace servertest
