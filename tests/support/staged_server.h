#pragma once
// A loopback HTTP/1.1 server on raw sockets for client tests. Each path has
// a script that writes whatever bytes it likes (complete answers, half
// answers, empty bodies, plain text or HTML where JSON is expected, slow
// answers, a reset), so transport failures can be staged exactly. One thread
// per connection; every answer closes its connection.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct ReceivedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool hasBody = false;  // a Content-Length header came

  // First header with this name (any letter case), or nullptr.
  const std::string* Header(std::string_view name) const;
};

class Connection {
 public:
  explicit Connection(int fd) : fd_(fd) {}
  bool Write(std::string_view bytes);
  // A complete answer with Content-Length (none for 204 and 304) and
  // "Connection: close"; no Content-Type header when contentType is empty.
  bool Answer(int status, std::string_view reason, std::string_view contentType, std::string_view body);
  // Drops the connection with a TCP reset instead of a clean close.
  void Reset();
  bool reset() const { return reset_; }

 private:
  int fd_;
  bool reset_ = false;
};

class StagedServer {
 public:
  using Script = std::function<void(Connection&, const ReceivedRequest&)>;

  StagedServer();
  ~StagedServer();
  StagedServer(const StagedServer&) = delete;
  StagedServer& operator=(const StagedServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT", the root of this server.
  std::string Root() const;
  // Root() followed by the target.
  std::string Url(std::string_view target) const;

  // Scripts are looked up by path (the target without its query). Unknown
  // paths answer 404 with a JSON message.
  void On(std::string path, Script script);

  std::vector<ReceivedRequest> Received() const;
  size_t ReceivedCount() const;

  // Named one-shot signals between scripts and the test.
  void Signal(const std::string& name);
  bool WaitFor(const std::string& name, std::chrono::milliseconds bound);
  // Waits the given time, or less when the server is being stopped.
  void Pause(std::chrono::milliseconds duration);

 private:
  void AcceptLoop();
  void Serve(int fd);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Script> scripts_;
  std::vector<ReceivedRequest> received_;
  std::set<std::string> signals_;
  std::set<int> openFds_;
  std::vector<std::thread> connections_;
};

// A loopback port on which nothing listens (connections are refused).
int UnusedLoopbackPort();

}  // namespace testsupport
