#include "server/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "server/request_log.h"

namespace server {
namespace {

constexpr size_t kMaxHead = 64 * 1024;  // longer heads go to the library as they are
constexpr int kStopCheckMs = 50;

bool NameIs(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
  }
  return true;
}

int ToMs(time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); }

// Waits until the socket is ready for `events`; false on time-out or error.
bool WaitFor(int sock, short events, int timeoutMs) {
  pollfd p{sock, events, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

void Describe(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

// The connection as the library's request parser reads it: the head of
// each request passes through TidyRequestHead first. The parser reads
// exactly one request per process_request call, so "the next byte after
// a request" is always the start of the next head.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(int sock, int readTimeoutMs, int writeTimeoutMs)
      : sock_(sock), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs) {}

  void BeginRequest() { headPending_ = true; }
  // True when the parser stopped before the end of the head (a request
  // line it refused); what follows cannot be trusted as another request.
  bool HeadLeftUnread() const { return headLeft_ > 0; }

  // Waits for the first byte of another request on a kept-alive connection.
  bool WaitForNextRequest(int keepAliveMs, const std::atomic<bool>& stopping) {
    if (offset_ < buffer_.size()) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(keepAliveMs);
    while (!stopping) {
      if (WaitFor(sock_, POLLIN, kStopCheckMs)) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
    }
    return false;
  }

  bool is_readable() const override { return offset_ < buffer_.size() || WaitFor(sock_, POLLIN, readTimeoutMs_); }
  bool is_writable() const override { return WaitFor(sock_, POLLOUT, writeTimeoutMs_); }

  ssize_t read(char* ptr, size_t size) override {
    if (headPending_) {
      headPending_ = false;
      LoadHead();
    }
    if (offset_ < buffer_.size()) {
      size_t n = std::min(size, buffer_.size() - offset_);
      std::memcpy(ptr, buffer_.data() + offset_, n);
      offset_ += n;
      headLeft_ -= std::min(headLeft_, n);
      if (offset_ == buffer_.size()) {
        buffer_.clear();
        offset_ = 0;
      }
      return static_cast<ssize_t>(n);
    }
    if (!WaitFor(sock_, POLLIN, readTimeoutMs_)) return -1;
    return Receive(ptr, size);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t n;
    do {
      n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) Describe(address, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) Describe(address, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  ssize_t Receive(char* ptr, size_t size) {
    ssize_t n;
    do {
      n = ::recv(sock_, ptr, size, 0);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void LoadHead() {
    buffer_.erase(0, offset_);
    offset_ = 0;
    headLeft_ = 0;
    size_t searchFrom = 0;
    for (;;) {
      size_t end = buffer_.find("\r\n\r\n", searchFrom);
      if (end != std::string::npos) {
        std::string tidy = HttpServer::TidyRequestHead(std::string_view(buffer_).substr(0, end + 4));
        buffer_.replace(0, end + 4, tidy);
        headLeft_ = tidy.size();
        return;
      }
      if (buffer_.size() > kMaxHead) return;
      searchFrom = buffer_.size() < 3 ? 0 : buffer_.size() - 3;
      if (!WaitFor(sock_, POLLIN, readTimeoutMs_)) return;
      char chunk[4096];
      ssize_t n = Receive(chunk, sizeof chunk);
      if (n <= 0) return;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  int sock_;
  int readTimeoutMs_;
  int writeTimeoutMs_;
  bool headPending_ = false;
  std::string buffer_;  // bytes read from the socket, not yet handed out
  size_t offset_ = 0;
  size_t headLeft_ = 0;  // bytes of the current head not yet handed out
};

}  // namespace

bool HttpServer::WidenBacklog() { return ::listen(svr_sock_, SOMAXCONN) == 0; }

std::string HttpServer::TidyRequestHead(std::string_view head) {
  const size_t lineEnd = head.find("\r\n");
  if (lineEnd == std::string_view::npos || lineEnd == 0 || !head.ends_with("\r\n\r\n")) return std::string(head);
  const std::string_view line = head.substr(0, lineEnd);
  const size_t first = line.find(' ');
  const size_t last = line.rfind(' ');
  if (first == std::string_view::npos || last == first) return std::string(head);

  std::string out;
  out.reserve(head.size() + 24);
  out.append(line.substr(0, first + 1));
  const std::string_view target = line.substr(first + 1, last - first - 1);
  const size_t query = target.find('?');
  if (query == std::string_view::npos) {
    out.append(target);
  } else {
    out.append(target.substr(0, query + 1));
    for (char c : target.substr(query + 1)) {
      if (c == '?') {
        out.append("%3F");
      } else {
        out.push_back(c);
      }
    }
  }
  out.append(line.substr(last));

  const std::string_view fields = head.substr(lineEnd);  // "\r\n...\r\n\r\n"
  bool sized = false;
  for (size_t at = 2; at < fields.size();) {
    size_t next = fields.find("\r\n", at);
    if (next == std::string_view::npos) break;
    std::string_view field = fields.substr(at, next - at);
    sized = sized || NameIs(field, "content-length") || NameIs(field, "transfer-encoding");
    at = next + 2;
  }
  if (sized) {
    out.append(fields);
  } else {
    out.append(fields.substr(0, fields.size() - 2));
    out.append("Content-Length: 0\r\n\r\n");
  }
  return out;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  // The library sends head and body in two writes; without this the body
  // waits for the client's delayed ACK on kept-alive connections.
  int yes = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  ConnectionStream stream(sock, ToMs(read_timeout_sec_, read_timeout_usec_),
                          ToMs(write_timeout_sec_, write_timeout_usec_));
  bool ok = false;
  const int keepAliveMs = static_cast<int>(keep_alive_timeout_sec_ * 1000);
  for (size_t left = keep_alive_max_count_; left > 0; --left) {
    if (!stream.WaitForNextRequest(keepAliveMs, stopping_)) break;
    const bool lastOne = left == 1 || stopping_;
    bool closed = false;
    stream.BeginRequest();
    RequestLog::Begin();
    ok = process_request(stream, lastOne, closed, nullptr);
    if (!ok || closed || stream.HeadLeftUnread()) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace server
