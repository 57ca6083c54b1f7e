/*
 * Starts the reference service as a child process in a new temporary folder, reads its output
 * until it announces its address, and ends it again. Start makes the folder, the pipe and the
 * child in that order and records them in the object, so that Stop can clean up from wherever
 * Start ended. Once the address is known, a thread reads on and discards the output. Stop ends the
 * child first, since only that lets the thread's read return, and then closes the pipe and removes
 * the folder.
 */
#include "service_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace svctest {

namespace {

// mkdtemp writes the final name into its argument, so the pattern is copied into a writable buffer
// with a closing zero. An empty path means failure.
std::filesystem::path MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mm-service-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return {};
  return std::filesystem::path(buffer.data());
}

// True when the child has ended within the bound, reaping it. Waits on a
// process descriptor, so it returns as soon as the child is gone.
bool Reap(pid_t pid, std::chrono::milliseconds bound) {
  int status = 0;
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(bound.count()));
    ::close(pidfd);
    // Neither a timeout nor a poll error reaps the child, so a later call can still wait for it.
    if (ready <= 0) return false;
  }
  // ECHILD means there is no such child left to wait for, which counts as ended.
  return ::waitpid(pid, &status, 0) == pid || errno == ECHILD;
}

}  // namespace

std::string ServiceProcess::BinaryPath() {
#ifdef MM_SERVICE_BINARY
  std::string path = MM_SERVICE_BINARY;
#else
  std::string path = std::string(MM_BINARY_DIR) + "/marblemoor-service";
#endif
  return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

ServiceProcess::~ServiceProcess() { Stop(); }

bool ServiceProcess::Start(std::chrono::milliseconds bound) {
  const std::string binary = BinaryPath();
  if (binary.empty()) {
    error_ = "marblemoor-service is not built";
    return false;
  }
  dataDir_ = MakeTempFolder();
  if (dataDir_.empty()) {
    error_ = "cannot make a temporary data folder";
    return false;
  }
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the child, apart from the copy made for its standard
  // output below.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    error_ = "pipe() failed";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy does not inherit close-on-exec. The parent closes its own write end after the spawn,
  // so reading reports the end once the child's side is closed.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // Port 0 lets the system choose a free port, which is why the address has to be read from the
  // output.
  std::vector<std::string> args = {binary, "--host", "127.0.0.1", "--port", "0", "--data-dir", dataDir_.string()};
  // The service's own content folder when this checkout has one; else an
  // empty one (the transport tests read no content).
  if (!std::filesystem::is_directory(std::filesystem::path(MM_SOURCE_DIR) / "server" / "content")) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir_ / "content" / "audio", ec);
    std::filesystem::create_directories(dataDir_ / "content" / "sprites", ec);
    args.push_back("--content");
    args.push_back((dataDir_ / "content").string());
  }
  std::vector<char*> argv;
  // The pointers refer to the strings in args, so this must come after the last push_back to args.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = ::posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    // After a failed spawn the value of pid_ is not specified; -1 keeps Stop from signalling some
    // other process.
    pid_ = -1;
    error_ = "cannot start " + binary;
    return false;
  }
  stdoutFd_ = pipeFds[0];

  // Read the output up to the listening line.
  const std::string marker = "listening on ";
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    size_t at = output.find(marker);
    size_t end = at == std::string::npos ? std::string::npos : output.find('\n', at);
    if (end != std::string::npos) {
      root_ = output.substr(at + marker.size(), end - at - marker.size());
      while (!root_.empty() && (root_.back() == '\r' || root_.back() == ' ')) root_.pop_back();
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      error_ = "no listening line in time; output so far: " + output;
      Stop();
      return false;
    }
    pollfd p{stdoutFd_, POLLIN, 0};
    // A timeout and an interrupted poll both go back to the top, where the deadline decides.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(stdoutFd_, buffer, sizeof buffer);
    if (n <= 0) {
      error_ = "the service ended before listening; output: " + output;
      Stop();
      return false;
    }
    output.append(buffer, static_cast<size_t>(n));
  }
  // Captures the descriptor by value, so the thread does not touch the object's fields.
  drain_ = std::thread([fd = stdoutFd_] {
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
  });
  return true;
}

// Each step resets its field, so a second call does nothing, as when Start fails and the
// destructor follows.
void ServiceProcess::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    if (!Reap(pid_, std::chrono::seconds(5))) {
      ::kill(pid_, SIGKILL);
      Reap(pid_, std::chrono::seconds(5));
    }
    pid_ = -1;
  }
  if (drain_.joinable()) drain_.join();  // the pipe closes with the child
  if (stdoutFd_ >= 0) {
    ::close(stdoutFd_);
    stdoutFd_ = -1;
  }
  if (!dataDir_.empty()) {
    std::error_code ec;
    // The error_code form does not throw on filesystem errors, which matters because the
    // destructor runs this.
    std::filesystem::remove_all(dataDir_, ec);
    dataDir_.clear();
  }
}

}  // namespace svctest
