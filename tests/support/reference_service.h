#pragma once
// The reference service on an ephemeral loopback port with a fresh data
// folder, for one test: a ServiceProcess started with the usual arguments.
#include <chrono>
#include <memory>
#include <string>

#include "tests/support/service_process.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

class ReferenceService {
 public:
  ReferenceService() = default;
  ~ReferenceService();
  ReferenceService(const ReferenceService&) = delete;
  ReferenceService& operator=(const ReferenceService&) = delete;

  // The binary of this build, or empty when it was not built.
  static std::string BinaryPath();

  // Starts the service and waits (bounded) for its "listening on" line.
  // False with a reason in error() when it did not come up.
  bool Start(std::chrono::milliseconds bound = std::chrono::seconds(20));
  // Asks the service to end, kills it when it does not, and removes its
  // data folder.
  void Stop();

  // "http://127.0.0.1:PORT" from the listening line.
  const std::string& root() const { return root_; }
  const std::string& error() const { return error_; }

 private:
  std::unique_ptr<TempDir> dataDir_;
  std::unique_ptr<ServiceProcess> process_;
  std::string root_;
  std::string error_;
};

}  // namespace testsupport
