#pragma once
// A small blocking HTTP/1.1 client for tests and benchmarks that talk to a
// service on loopback. One client holds at most one connection: it is
// kept between requests (unless keep-alive is turned off) and opened
// again when the server has closed it. Every request has a time bound.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpAnswer {
  int status = 0;  // 0 when no answer came (see error)
  std::string body;
  HttpHeaders headers;
  std::string error;  // why there is no answer; "" when there is one

  explicit operator bool() const { return status != 0; }
  // The first value of a header (any case), or "".
  std::string Header(std::string_view name) const;
};

class HttpClient {
 public:
  HttpClient(std::string host, int port);
  explicit HttpClient(int port) : HttpClient("127.0.0.1", port) {}
  ~HttpClient();
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;

  // For connecting, sending and the whole answer together; 30 s unless set.
  void SetTimeout(std::chrono::milliseconds timeout);
  // When off, every request says "Connection: close" and the connection
  // ends with its answer.
  void SetKeepAlive(bool keepAlive);

  // Sends `body` with `contentType` when the method carries one (POST,
  // PUT, DELETE, PATCH) or the body is not empty.
  HttpAnswer Send(std::string_view method, std::string_view target, std::string_view body = {},
                  const HttpHeaders& headers = {}, std::string_view contentType = "application/json");
  HttpAnswer Get(std::string_view target, const HttpHeaders& headers = {}) { return Send("GET", target, {}, headers); }
  HttpAnswer Post(std::string_view target, std::string_view body, const HttpHeaders& headers = {}) {
    return Send("POST", target, body, headers);
  }
  HttpAnswer Put(std::string_view target, std::string_view body, const HttpHeaders& headers = {}) {
    return Send("PUT", target, body, headers);
  }
  HttpAnswer Delete(std::string_view target, std::string_view body = {}, const HttpHeaders& headers = {}) {
    return Send("DELETE", target, body, headers);
  }

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace testsupport
