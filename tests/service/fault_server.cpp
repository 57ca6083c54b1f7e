/*
 * Runs a small HTTP server on a loopback port, with one thread accepting and one thread per
 * connection. Each connection carries a single request: it is parsed, recorded, matched by path to
 * a script, and the script then writes whatever bytes or failure the test wants. The mutex guards
 * the scripts, the recorded requests, the signals and the open descriptors, while one condition
 * variable wakes scripts that wait or pause. Destruction sets the stop flag, unblocks every thread
 * and joins them all.
 */
#include "fault_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace svctest {

namespace {

// Header names compare without regard to case. The casts matter because tolower() is undefined for
// negative char values.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Binding to port 0 lets the kernel pick a free port, which getsockname() then reads back into
// port. The socket returned is bound but not yet listening, and the caller must close it.
int BindLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket() failed");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("bind() failed");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// Reads one request: the head up to the blank line, then Content-Length
// bytes of body. False when the peer went away first.
bool ReadRequest(int fd, ReceivedRequest& out) {
  std::string data;
  char buffer[8192];
  size_t headEnd;
  // The head may arrive in several pieces, and the last piece may already hold the start of the
  // body, so the search runs over everything gathered so far.
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    data.append(buffer, static_cast<size_t>(n));
  }
  std::string_view head(data.data(), headEnd);
  size_t lineEnd = head.find("\r\n");
  std::string_view requestLine = head.substr(0, lineEnd);
  size_t sp1 = requestLine.find(' ');
  size_t sp2 = requestLine.find(' ', sp1 + 1);
  if (sp1 == std::string_view::npos || sp2 == std::string_view::npos) return false;
  out.method = std::string(requestLine.substr(0, sp1));
  out.target = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
  size_t contentLength = 0;
  while (lineEnd != std::string_view::npos && lineEnd < head.size()) {
    size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    // The head was cut before its closing blank line, so the last header has no line end: it runs
    // to the end of the head, and the npos left in lineEnd ends the loop.
    std::string_view line = head.substr(start, lineEnd == std::string_view::npos ? head.size() - start : lineEnd - start);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name(line.substr(0, colon));
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (SameText(name, "Content-Length")) {
      contentLength = std::stoul(std::string(value));
      out.hasBody = true;
    }
    out.headers.emplace_back(std::move(name), std::string(value));
  }
  out.body = data.substr(headEnd + 4);
  while (out.body.size() < contentLength) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    out.body.append(buffer, static_cast<size_t>(n));
  }
  out.body.resize(contentLength);
  return true;
}

}  // namespace

const std::string* ReceivedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (SameText(key, name)) return &value;
  return nullptr;
}

bool Connection::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
    // into a false return instead of a SIGPIPE that would kill the test process.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool Connection::Answer(int status, std::string_view reason, std::string_view contentType, std::string_view body) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  if (!contentType.empty()) head += "Content-Type: " + std::string(contentType) + "\r\n";
  head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  return Write(head) && Write(body);
}

void Connection::Reset() {
  linger hard{1, 0};  // close() then sends RST
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  reset_ = true;
}

FaultServer::FaultServer() {
  listenFd_ = BindLoopback(port_);
  if (::listen(listenFd_, 256) != 0) throw std::runtime_error("listen() failed");
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

FaultServer::~FaultServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Shutting down wakes a thread blocked in recv() but leaves the descriptor open, since Serve()
    // is the one that closes it.
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  ::shutdown(listenFd_, SHUT_RDWR);
  // Once the accept thread has ended, no connection thread can be added, so the list taken below
  // is complete. It is joined outside the lock because Serve() needs the mutex to finish.
  acceptThread_.join();
  ::close(listenFd_);
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    threads.swap(connections_);
  }
  for (auto& t : threads) t.join();
}

std::string FaultServer::Root() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FaultServer::On(std::string path, Script script) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_[std::move(path)] = std::move(script);
}

std::vector<ReceivedRequest> FaultServer::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void FaultServer::Signal(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signals_.insert(name);
  }
  changed_.notify_all();
}

bool FaultServer::WaitFor(const std::string& name, std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Signals stay set, so one raised before the wait counts at once. Stopping also ends the wait,
  // but then the result is false.
  return changed_.wait_for(lock, bound, [&] { return stopping_ || signals_.count(name) > 0; }) && !stopping_;
}

void FaultServer::Pause(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, duration, [&] { return stopping_.load(); });
}

void FaultServer::AcceptLoop() {
  while (!stopping_) {
    int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    openFds_.insert(fd);
    connections_.emplace_back([this, fd] { Serve(fd); });
  }
}

void FaultServer::Serve(int fd) {
  ReceivedRequest request;
  if (ReadRequest(fd, request)) {
    // The script is copied under the lock and run without it, so it can call Signal(), WaitFor()
    // or Pause(), which take the same mutex.
    Script script;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.push_back(request);
      // Scripts are keyed without the query: "/user?x=1" looks up "/user", and a target with no
      // '?' is used whole.
      std::string path = request.target.substr(0, request.target.find('?'));
      if (auto it = scripts_.find(path); it != scripts_.end()) script = it->second;
    }
    Connection connection(fd);
    if (script) {
      script(connection, request);
    } else {
      connection.Answer(404, "Not Found", "application/json", R"({"message":"no such route"})");
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erased before the close, so the destructor cannot shut down a descriptor number the system
    // has already reused.
    openFds_.erase(fd);
  }
  ::close(fd);
}

int UnusedLoopbackPort() {
  int port = 0;
  int fd = BindLoopback(port);  // bound, never listening, then released
  ::close(fd);
  return port;
}

}  // namespace svctest
