#pragma once
// cpp-httplib's server with our own connection loop. It exists for three
// reasons:
//  - the library refuses a request target with more than one "?", and the
//    game asks for pictures as "/sprites/NAME.png?v=3?v=N"; the head of each
//    request is tidied before the library parses it (see TidyRequestHead);
//  - the library reads a POST without Content-Length until the peer closes;
//    such a request has no body, so the head gets "Content-Length: 0";
//  - a kept-alive idle connection would hold shutdown for the whole
//    keep-alive time; here it is dropped as soon as a stop is requested.
// It also widens the listen backlog, which the library sets to 5.
#include <httplib.h>

#include <atomic>
#include <string>
#include <string_view>

namespace server {

class HttpServer : public httplib::Server {
 public:
  // Call after binding.
  bool WidenBacklog();
  // Makes idle connections close; call before stop().
  void BeginStopping() { stopping_ = true; }

  // The head of one request (request line and header lines, ending with
  // the blank line) as the library should see it: every "?" after the
  // first in the target becomes "%3F", and a head with neither
  // Content-Length nor Transfer-Encoding gets "Content-Length: 0". Any
  // other head comes back unchanged.
  static std::string TidyRequestHead(std::string_view head);

 private:
  bool process_and_close_socket(socket_t sock) override;
  std::atomic<bool> stopping_{false};
};

}  // namespace server
