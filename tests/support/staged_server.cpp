/*
 * Accepts loopback connections, reads one HTTP request from each and hands it to the script
 * registered for its path. The accept thread starts a thread per connection, which records the
 * request, runs the script and closes the socket. Scripts, requests, signals and open sockets are
 * shared under mutex_, and changed_ wakes waiters when a request arrives, a signal is set or the
 * server stops. Blocking reads and accepts poll in 20 ms slices so that shutdown can end them.
 */
#include "staged_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower() is undefined for negative values, which a plain char can hold.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The result is a view into the caller's bytes, so it is valid only as long as they are.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A socket bound to an ephemeral loopback port, not yet listening.
int BindLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket() failed");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel for a free port; getsockname() below tells which one it chose.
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

// Reads more bytes, unless the peer closes or the server stops first.
// Waits in short slices so a stop is noticed quickly.
bool ReadMore(int fd, std::string& buffer, const std::atomic<bool>& stopping) {
  while (!stopping) {
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, 20);
    if (ready < 0) return false;
    if (ready == 0) continue;
    char chunk[8192];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    // Zero means the peer closed its side and a negative value is an error; both end the request.
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
  }
  return false;
}

// Reads one request: the head up to the blank line, then Content-Length
// bytes of body. False when the peer went away first.
bool ReadRequest(int fd, const std::atomic<bool>& stopping, ReceivedRequest& out) {
  std::string buffer;
  size_t headerEnd;
  // The whole buffer is searched again after each read, so a blank line split across two reads is
  // still found.
  while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (!ReadMore(fd, buffer, stopping)) return false;
  }
  std::string_view head(buffer.data(), headerEnd);
  size_t lineEnd = head.find("\r\n");
  std::string_view requestLine = head.substr(0, lineEnd);
  size_t sp1 = requestLine.find(' ');
  // The first and last spaces bound the target: in "GET /a?x=1 HTTP/1.1" they are at 3 and 10,
  // which gives "/a?x=1". With a single space both searches find the same one, and the request is
  // refused.
  size_t sp2 = requestLine.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1) return false;
  out.method = std::string(requestLine.substr(0, sp1));
  out.target = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
  size_t contentLength = 0;
  // A head without headers has no line break, so pos starts at the end and the loop is skipped.
  size_t pos = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    size_t next = head.find("\r\n", pos);
    // The last header has no line break of its own, because head stops before the blank line. pos
    // then lands past the end and finishes the loop.
    if (next == std::string_view::npos) next = head.size();
    std::string_view line = head.substr(pos, next - pos);
    size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      std::string name(Trim(line.substr(0, colon)));
      std::string value(Trim(line.substr(colon + 1)));
      if (EqualsIgnoreCase(name, "Content-Length")) {
        contentLength = std::stoul(value);
        out.hasBody = true;
      }
      out.headers.emplace_back(std::move(name), std::move(value));
    }
    pos = next + 2;
  }
  // Reads do not stop at the blank line, so part of the body may already be here. With 10 bytes
  // announced and 4 present, the loop waits for 6 more; bytes beyond the announced length are
  // dropped.
  std::string rest = buffer.substr(headerEnd + 4);
  while (rest.size() < contentLength) {
    if (!ReadMore(fd, rest, stopping)) return false;
  }
  out.body = rest.substr(0, contentLength);
  return true;
}

}  // namespace

// The pointer refers into headers, so it must not outlive the request or a change to that list.
const std::string* ReceivedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreCase(key, name)) return &value;
  }
  return nullptr;
}

bool Connection::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    // send() may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL
    // turns a write to a closed peer into an error return instead of a SIGPIPE that would end the
    // test program.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool Connection::Answer(int status, std::string_view reason, std::string_view contentType,
                        std::string_view body) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  if (!contentType.empty()) head += "Content-Type: " + std::string(contentType) + "\r\n";
  // HTTP allows no body in 204 and 304 answers, so no length is announced for them.
  if (status != 204 && status != 304) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  return Write(head) && Write(body);
}

void Connection::Reset() {
  linger hard{1, 0};  // close() then sends RST
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  // Nothing is sent yet: the reset goes out when Serve() closes the socket after the script
  // returns.
  reset_ = true;
}

StagedServer::StagedServer() {
  listenFd_ = BindLoopback(port_);
  if (::listen(listenFd_, 256) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("listen() failed");
  }
  // The thread starts last, when the port is known and the socket listens, so a client may connect
  // as soon as the constructor returns.
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

StagedServer::~StagedServer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that AcceptLoop() cannot slip a connection past the shutdown below: it
    // has either registered the socket already or sees the flag and closes it.
    stopping_ = true;
    // Wakes scripts blocked on a peer that stopped reading.
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  acceptThread_.join();
  std::vector<std::thread> threads;
  {
    // With the accept thread joined, the list no longer grows. It is moved out so the joins run
    // without the lock, which Serve() needs in order to finish.
    std::lock_guard lock(mutex_);
    threads.swap(connections_);
  }
  for (auto& thread : threads) thread.join();
  ::close(listenFd_);
}

std::string StagedServer::Root() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string StagedServer::Url(std::string_view target) const { return Root() + std::string(target); }

void StagedServer::On(std::string path, Script script) {
  std::lock_guard lock(mutex_);
  // Registering a path again replaces its script for later requests; one already running keeps its
  // own copy.
  scripts_[std::move(path)] = std::move(script);
}

std::vector<ReceivedRequest> StagedServer::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

size_t StagedServer::ReceivedCount() const {
  std::lock_guard lock(mutex_);
  return received_.size();
}

void StagedServer::Signal(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    // A signal stays set, so it may come before the matching WaitFor(), and setting it twice
    // changes nothing.
    signals_.insert(name);
  }
  changed_.notify_all();
}

bool StagedServer::WaitFor(const std::string& name, std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  // A stop also ends the wait, so the name is checked once more: the result is true only when the
  // signal was really given.
  return changed_.wait_for(lock, bound, [&] { return signals_.count(name) > 0 || stopping_; }) &&
         signals_.count(name) > 0;
}

void StagedServer::Pause(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, duration, [&] { return stopping_.load(); });
}

void StagedServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    // Registered before its thread starts and under the same lock, so Serve() cannot remove the
    // socket before it has been added.
    openFds_.insert(fd);
    connections_.emplace_back([this, fd] { Serve(fd); });
  }
}

void StagedServer::Serve(int fd) {
  ReceivedRequest request;
  if (ReadRequest(fd, stopping_, request)) {
    Script script;
    {
      std::lock_guard lock(mutex_);
      // Recorded before the script runs, so a test can see the request while its script is still
      // waiting.
      received_.push_back(request);
      // "/a?x=1" is looked up as "/a"; without a question mark find() returns npos and the whole
      // target is used.
      std::string path = request.target.substr(0, request.target.find('?'));
      // The script is copied so that it can run without the lock. Scripts may call Signal(),
      // WaitFor() or Pause(), which take the same mutex and would otherwise deadlock.
      if (auto it = scripts_.find(path); it != scripts_.end()) script = it->second;
    }
    changed_.notify_all();
    Connection connection(fd);
    if (script) {
      script(connection, request);
    } else {
      connection.Answer(404, "Not Found", "application/json", R"({"message":"no such route"})");
    }
  }
  {
    std::lock_guard lock(mutex_);
    // Must come before the close: the system may reuse the number at once, and the destructor
    // would then shut down an unrelated socket.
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

}  // namespace testsupport
