#pragma once
// Runs the reference service marblemoor-service as a child process on an
// ephemeral loopback port with a fresh data folder, for one test.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace svctest {

class ServiceProcess {
 public:
  ServiceProcess() = default;
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // The binary of this build, or empty when it was not built.
  static std::string BinaryPath();

  // Starts the service and waits (bounded) for its "listening on" line.
  // False with a reason in error() when it did not come up.
  bool Start(std::chrono::milliseconds bound = std::chrono::seconds(20));
  void Stop();

  // "http://HOST:PORT" from the listening line.
  const std::string& root() const { return root_; }
  const std::string& error() const { return error_; }

 private:
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  std::thread drain_;  // keeps the child's output pipe from filling up
  std::filesystem::path dataDir_;
  std::string root_;
  std::string error_;
};

}  // namespace svctest
