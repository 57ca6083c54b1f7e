#pragma once
// One game at a time on a data folder: a lock on "instance.lock" in the
// folder, held for as long as the InstanceLock lives and released by the
// system when the process ends, however it ends.
#include <memory>
#include <string>

namespace platform {

class InstanceLock {
 public:
  // Null, with the reason in why, when another process holds the folder
  // (or the lock file cannot be made).
  static std::unique_ptr<InstanceLock> Acquire(const std::string& dataDir, std::string& why);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace platform
