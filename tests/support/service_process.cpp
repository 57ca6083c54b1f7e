/*
 * Starts a child program with its stdout and stderr on pipes and lets callers wait for what it
 * prints or for its end. Two reader threads collect the output and a third waits for the exit
 * status. All three update the shared state under mutex_ and signal changed_, on which the Wait
 * methods sleep with a time limit.
 */
#include "service_process.h"

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace testsupport {

std::string ServiceBinary() {
#ifdef MM_SERVICE_BINARY
  return MM_SERVICE_BINARY;
#else
  return MM_BINARY_DIR "/marblemoor-service";
#endif
}

ServiceProcess::ServiceProcess(const std::vector<std::string>& args) : ServiceProcess(ServiceBinary(), args) {}

ServiceProcess::ServiceProcess(const std::string& binary, const std::vector<std::string>& args,
                               const std::optional<std::vector<std::string>>& env) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipe ends are close-on-exec, but the copies made by dup2 are not, so the child keeps just
  // descriptors 1 and 2.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> argv{binary};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  // These pointers refer into the strings of argv, which must not change or go away before the
  // spawn. The list ends with a null pointer, as exec requires.
  for (auto& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);
  std::vector<std::string> envCopy = env.value_or(std::vector<std::string>{});
  std::vector<char*> rawEnv;
  for (auto& entry : envCopy) rawEnv.push_back(entry.data());
  rawEnv.push_back(nullptr);
  // An env that is given but empty starts the child with no variables at all; without env it
  // inherits this process's environment.
  const int rc = ::posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, raw.data(), env ? rawEnv.data() : environ);
  // The parent must also close its copies of the write ends, or the readers would never see end of
  // file and the joins in the destructor would hang.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (rc != 0) {
    ::close(out[0]);
    ::close(err[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  outReader_ = std::thread([this, fd = out[0]] { Read(fd, stdout_); });
  errReader_ = std::thread([this, fd = err[0]] { Read(fd, stderr_); });
  reaper_ = std::thread([this] {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(mutex_);
    // A child that calls exit(3) gives 3; one killed by SIGKILL, signal 9, gives 128 + 9 = 137.
    exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    changed_.notify_all();
  });
}

ServiceProcess::~ServiceProcess() {
  {
    std::lock_guard lock(mutex_);
    // Killing the child lets waitpid() return. The threads are then joined before the members they
    // use are destroyed.
    if (!exit_) ::kill(pid_, SIGKILL);
  }
  reaper_.join();
  outReader_.join();
  errReader_.join();
}

void ServiceProcess::Read(int fd, std::string& into) {
  char chunk[4096];
  for (;;) {
    // The lock is not held during the read, so a silent child does not block the other methods.
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::lock_guard lock(mutex_);
    into.append(chunk, static_cast<size_t>(n));
    changed_.notify_all();
  }
  ::close(fd);
  std::lock_guard lock(mutex_);
  --openPipes_;
  changed_.notify_all();
}

int ServiceProcess::WaitListening(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  const std::string prefix = "listening on http://";
  // Waits for a full line, since the port could otherwise be read half-written. The listening line
  // must be the first thing printed.
  changed_.wait_for(lock, bound, [&] { return exit_ || stdout_.find('\n') != std::string::npos; });
  if (stdout_.rfind(prefix, 0) != 0 || stdout_.find('\n') == std::string::npos) return 0;
  const size_t colon = stdout_.rfind(':', stdout_.find('\n'));
  port_ = std::stoi(stdout_.substr(colon + 1));
  return port_;
}

std::optional<int> ServiceProcess::WaitExit(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  // The exit status alone is not enough: output may still be sitting in the pipes after the
  // process has ended.
  if (!changed_.wait_for(lock, bound, [&] { return exit_.has_value() && openPipes_ == 0; })) return std::nullopt;
  return exit_;
}

bool ServiceProcess::WaitStderr(const std::string& text, std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, bound, [&] { return stderr_.find(text) != std::string::npos; });
}

bool ServiceProcess::WaitStdout(const std::function<bool(const std::string&)>& ready,
                                std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  // ready runs with mutex_ held, so it must not call Stdout() or other locking methods of this
  // object. After an exit the wait goes on until both pipes are drained, so that last output still
  // counts.
  changed_.wait_for(lock, bound, [&] { return ready(stdout_) || (exit_ && openPipes_ == 0); });
  return ready(stdout_);
}

void ServiceProcess::Signal(int signal) {
  std::lock_guard lock(mutex_);
  if (!exit_) ::kill(pid_, signal);
}

std::string ServiceProcess::Stdout() {
  std::lock_guard lock(mutex_);
  return stdout_;
}

std::string ServiceProcess::Stderr() {
  std::lock_guard lock(mutex_);
  return stderr_;
}

// Useful only after WaitListening() has succeeded; until then the port is 0.
std::string ServiceProcess::BaseUrl() { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace testsupport
