#pragma once
// Runs the built marblemoor-service as a child process and watches its
// output, for tests that check the program from the outside.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// The marblemoor-service of this build; the file is missing when it was not
// built.
std::string ServiceBinary();

class ServiceProcess {
 public:
  explicit ServiceProcess(const std::vector<std::string>& args);
  // Another program of this build (a test helper), watched the same way;
  // env replaces the inherited environment when given.
  ServiceProcess(const std::string& binary, const std::vector<std::string>& args,
                 const std::optional<std::vector<std::string>>& env = std::nullopt);
  ~ServiceProcess();  // kills the process if it still runs
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // The port from the "listening on" line, or 0 when the process ended or
  // the bound passed first.
  int WaitListening(std::chrono::milliseconds bound = std::chrono::seconds(60));
  // The exit status, once the process has ended and all its output is
  // read; nothing when that takes longer than the bound. A process killed
  // by a signal reports 128 + the signal number.
  std::optional<int> WaitExit(std::chrono::milliseconds bound = std::chrono::seconds(10));
  // Waits until stderr holds the text.
  bool WaitStderr(const std::string& text, std::chrono::milliseconds bound = std::chrono::seconds(10));
  // Waits until what stdout holds so far satisfies ready (checked each
  // time more arrives); false when the process ended or the bound passed.
  bool WaitStdout(const std::function<bool(const std::string&)>& ready,
                  std::chrono::milliseconds bound = std::chrono::seconds(10));

  void Signal(int signal);
  std::string Stdout();
  std::string Stderr();
  std::string BaseUrl();

 private:
  void Read(int fd, std::string& into);

  pid_t pid_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string stdout_, stderr_;
  std::optional<int> exit_;
  int openPipes_ = 2;
  std::thread outReader_, errReader_, reaper_;
};

}  // namespace testsupport
