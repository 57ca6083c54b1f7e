/*
 * Runs a scripted HTTP server on the loopback address for tests. The constructor starts a thread
 * that accepts connections, and each connection gets a thread of its own that reads one request,
 * records it, runs the script registered for its path or answers 404, and closes the socket.
 * mutex_ guards the scripts, received requests, signals and connection threads, while changed_
 * wakes whoever waits for a signal or a pause. Waits for input are cut into short polls so that
 * the destructor, which sets stopping_ and joins the threads, is not held up by an idle client.
 */
#include "fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace nettest {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values other than EOF, so bytes above 127 must go through
    // unsigned char.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Reads until `done` says the buffer is complete, the peer closes, or the
// server stops. Waits in short slices so a stop is noticed quickly.
bool ReadMore(int fd, std::string& buffer, const std::atomic<bool>& stopping) {
  while (!stopping) {
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, 20);
    if (ready < 0) return false;
    if (ready == 0) continue;
    char chunk[8192];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    // Zero means the peer closed and a negative value is an error; either way the request can't be
    // completed.
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
  }
  return false;
}

bool ReadRequest(int fd, const std::atomic<bool>& stopping, ReceivedRequest& out) {
  std::string buffer;
  size_t headerEnd;
  while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (!ReadMore(fd, buffer, stopping)) return false;
  }
  std::string_view head(buffer.data(), headerEnd);
  size_t lineEnd = head.find("\r\n");
  std::string_view requestLine = head.substr(0, lineEnd);
  // The target lies between the first and last space: in "GET /a HTTP/1.1" these are at 3 and 6,
  // giving the two characters "/a". A line with fewer than two spaces is rejected.
  size_t sp1 = requestLine.find(' ');
  size_t sp2 = requestLine.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1) return false;
  out.method = std::string(requestLine.substr(0, sp1));
  out.target = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
  size_t contentLength = 0;
  // With no header lines, head is the request line alone and holds no line break, so pos starts at
  // the end and the loop is skipped.
  size_t pos = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    size_t next = head.find("\r\n", pos);
    if (next == std::string_view::npos) next = head.size();
    std::string_view line = head.substr(pos, next - pos);
    size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      std::string name(Trim(line.substr(0, colon)));
      std::string value(Trim(line.substr(colon + 1)));
      if (EqualsIgnoreCase(name, "Content-Length")) contentLength = std::stoul(value);
      out.headers.emplace_back(std::move(name), std::move(value));
    }
    pos = next + 2;
  }
  // The body may have arrived partly or wholly with the headers. It is copied out, so that later
  // reads append to rest alone; with Content-Length 5 and "hel" already here, reading goes on
  // until two more bytes come.
  std::string rest = buffer.substr(headerEnd + 4);
  while (rest.size() < contentLength) {
    if (!ReadMore(fd, rest, stopping)) return false;
  }
  out.body = rest.substr(0, contentLength);
  return true;
}

}  // namespace

const std::string* ReceivedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreCase(key, name)) return &value;
  }
  return nullptr;
}

bool Connection::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // peer into an error return instead of a SIGPIPE that would end the test process.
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
  // Responses with 204 or 304 have no body, so they carry no length.
  if (status != 204 && status != 304) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  return Write(head) && Write(body);
}

void Connection::Reset() {
  // Lingering for zero seconds makes the later close() in Serve drop unsent data and send a TCP
  // reset instead of an orderly end.
  linger hard{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  reset_ = true;
}

FakeServer::FakeServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket failed");
  int yes = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, so servers can run side by side; getsockname then
  // reads back which one it was.
  address.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd_, 256) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("bind/listen failed");
  }
  socklen_t length = sizeof address;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last, because the loop uses listenFd_ at once and a throw after this point would
  // destroy a joinable thread.
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

FakeServer::~FakeServer() {
  {
    // Setting the flag under the lock keeps a waiter from checking it, missing the notify and then
    // sleeping out its full time.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // Once the accept thread has ended, no more connection threads can be added to the list taken
  // below.
  acceptThread_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    // The threads are joined without the lock, since Serve and the waits inside scripts need
    // mutex_ to finish.
    threads.swap(connections_);
  }
  for (auto& thread : threads) thread.join();
  ::close(listenFd_);
}

std::string FakeServer::Url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

void FakeServer::On(std::string path, Script script) {
  std::lock_guard lock(mutex_);
  scripts_[std::move(path)] = std::move(script);
}

std::vector<ReceivedRequest> FakeServer::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

size_t FakeServer::ReceivedCount() const {
  std::lock_guard lock(mutex_);
  return received_.size();
}

void FakeServer::Signal(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    signals_.insert(name);
  }
  changed_.notify_all();
}

bool FakeServer::WaitFor(const std::string& name, std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  // The wait also ends on shutdown, so the name is looked up again: true means signalled, false
  // means timed out or stopping. Signals stay in the set, so one given before the wait counts too.
  return changed_.wait_for(lock, bound, [&] { return signals_.count(name) > 0 || stopping_; }) &&
         signals_.count(name) > 0;
}

void FakeServer::Pause(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, duration, [&] { return stopping_.load(); });
}

void FakeServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] { Serve(fd); });
  }
}

void FakeServer::Serve(int fd) {
  ReceivedRequest request;
  if (ReadRequest(fd, stopping_, request)) {
    Script script;
    {
      // The request is recorded before its script runs, so a test woken by that script already
      // finds it in Received(). The script is copied out and called without the lock, which lets
      // it use Signal, WaitFor and Pause.
      std::lock_guard lock(mutex_);
      received_.push_back(request);
      // The query is left out of the lookup: "/a?x=1" finds the script for "/a". Without a '?',
      // find gives npos and the whole target is kept.
      std::string path = request.target.substr(0, request.target.find('?'));
      if (auto it = scripts_.find(path); it != scripts_.end()) script = it->second;
    }
    changed_.notify_all();
    Connection connection(fd);
    if (script) {
      script(connection, request);
    } else {
      connection.Answer(404, "Not Found", "text/plain", "no such path");
    }
  }
  ::close(fd);
}

}  // namespace nettest
