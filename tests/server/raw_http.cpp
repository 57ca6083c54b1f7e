/*
 * Talks HTTP to a service on the loopback address over a plain socket, so that tests control each
 * byte sent. RawRequest writes the bytes, collects what comes back until the connection ends or
 * falls silent, and splits off the first answer. Statuses then walks the same collected bytes to
 * find the answers that followed on one connection.
 */
#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>

namespace servertest {

RawAnswer RawRequest(int port, const std::string& requestBytes) {
  RawAnswer answer;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return answer;
  }
  ::send(fd, requestBytes.data(), requestBytes.size(), MSG_NOSIGNAL);
  std::string all;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The ten seconds bound each wait, not the whole exchange. Running out leaves closedByServer
    // false.
    if (::poll(&p, 1, 10000) <= 0) break;  // the server answers long before
    char chunk[8192];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    // Zero is an orderly close and a negative result an error such as a reset; both count as
    // closed.
    if (n <= 0) {
      answer.closedByServer = true;
      break;
    }
    all.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  answer.all = all;
  const size_t end = all.find("\r\n\r\n");
  if (all.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return answer;
  // In "HTTP/1.1 200" the status starts at offset 9.
  answer.status = std::stoi(all.substr(9, 3));
  answer.head = all.substr(0, end);
  answer.body = all.substr(end + 4);
  return answer;
}

std::vector<int> RawAnswer::Statuses() const {
  // Walks answer by answer: head, then Content-Length bytes of body.
  std::vector<int> statuses;
  size_t at = 0;
  while (at < all.size() && all.compare(at, 7, "HTTP/1.") == 0 && at + 12 <= all.size()) {
    statuses.push_back(std::stoi(all.substr(at + 9, 3)));
    const size_t end = all.find("\r\n\r\n", at);
    if (end == std::string::npos) break;
    size_t length = 0;
    std::string head = all.substr(at, end - at);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (size_t field = head.find("\r\ncontent-length:"); field != std::string::npos) {
      // 17 is the length of "\r\ncontent-length:"; stoul skips the space after it.
      length = std::stoul(head.substr(field + 17));
    }
    at = end + 4;
    // An answer to HEAD announces a length but carries no body.
    if (all.compare(at, 7, "HTTP/1.") != 0) at += length;
  }
  return statuses;
}

// "Connection: close" ends the read at once instead of at the time bound.
RawAnswer RawGet(int port, const std::string& target) {
  return RawRequest(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

}  // namespace servertest
