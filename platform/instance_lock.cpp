/*
 * Keeps a data folder to one process by holding an exclusive flock on a file inside it. The lock
 * belongs to the open descriptor, which the returned object owns, so the file's mere presence
 * after a run blocks nobody.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::string& dataDir, std::string& why) {
  std::error_code ec;
  // The error code is not examined, because a folder that could not be made shows up as a failed
  // open below.
  std::filesystem::create_directories(dataDir, ec);
  const std::string file = dataDir + "/instance.lock";
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = "the lock file " + file + " cannot be made: " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since close may overwrite errno.
    const int err = errno;
    ::close(fd);
    why = err == EWOULDBLOCK ? "another Marblemoor game is already running with the data folder " + dataDir
                             : "the data folder " + dataDir + " cannot be locked: " + std::strerror(err);
    return nullptr;
  }
  return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() { ::close(fd_); }

}  // namespace platform
