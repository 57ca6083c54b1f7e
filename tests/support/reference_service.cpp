/*
 * Brings the service up for a test and takes it down again, tying together a child process and its
 * temporary data folder. Start() checks the binary, makes the folder, launches the process and
 * takes root_ from the address it reports. Failures end in Stop(), which leaves error_ alone so
 * the reason can still be read.
 */
#include "reference_service.h"

#include <signal.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

namespace testsupport {

std::string ReferenceService::BinaryPath() {
  std::string path = ServiceBinary();
  return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

ReferenceService::~ReferenceService() { Stop(); }

bool ReferenceService::Start(std::chrono::milliseconds bound) {
  // Makes Start() repeatable: an earlier process is ended before its folder is replaced.
  Stop();
  error_.clear();
  if (BinaryPath().empty()) {
    error_ = "marblemoor-service is not built";
    return false;
  }
  try {
    dataDir_ = std::make_unique<TempDir>();
    // Port 0 lets the service choose a free port, which is learned later from its listening line.
    std::vector<std::string> args = {"--host", "127.0.0.1", "--port", "0", "--data-dir", dataDir_->path().string()};
    // The service's own content folder when this checkout has one; else an
    // empty one (the transport tests read no content).
    if (!std::filesystem::is_directory(std::filesystem::path(MM_SOURCE_DIR) / "server" / "content")) {
      std::error_code ec;
      std::filesystem::create_directories(*dataDir_ / "content" / "audio", ec);
      std::filesystem::create_directories(*dataDir_ / "content" / "sprites", ec);
      args.push_back("--content");
      args.push_back((*dataDir_ / "content").string());
    }
    process_ = std::make_unique<ServiceProcess>(args);
  } catch (const std::exception& e) {
    error_ = e.what();
    Stop();
    return false;
  }
  if (process_->WaitListening(bound) == 0) {
    // The captured output has to be copied here, because Stop() destroys the process object that
    // holds it.
    error_ = "the service did not report listening in time or ended; stdout: " + process_->Stdout() +
             " stderr: " + process_->Stderr();
    Stop();
    return false;
  }
  root_ = process_->BaseUrl();
  return true;
}

void ReferenceService::Stop() {
  if (process_) {
    process_->Signal(SIGTERM);
    if (!process_->WaitExit(std::chrono::seconds(5))) {
      process_->Signal(SIGKILL);
      process_->WaitExit(std::chrono::seconds(5));
    }
    process_.reset();
  }
  // The folder goes last, after the process that writes to it.
  dataDir_.reset();
  root_.clear();
}

}  // namespace testsupport
