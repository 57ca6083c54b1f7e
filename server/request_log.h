#pragma once
// One line on stderr per answered request: method, route, status and
// milliseconds. The route is the pattern a handler was registered under
// ("/audio/{name}.wav"), or the bare path when no route matched. Query
// strings, headers (the Authorization token among them) and bodies are
// never written.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/http_server.h"

namespace server {

class RequestLog {
 public:
  using Sink = std::function<void(const std::string& line)>;
  // A null sink writes to stderr. Lines for stderr gather per thread and
  // go out in whole lines when Flush() is called or a few KB are waiting,
  // so a busy service does not make one write per request.
  explicit RequestLog(Sink sink);

  void Write(const AnsweredRequest& answered);
  // Writes what this thread has gathered.
  void Flush();

  // The line for one request, without the line break.
  static std::string Format(std::string_view method, std::string_view route, int status,
                            std::optional<double> milliseconds);
  // The path made safe for a log line: control characters and non-ASCII
  // bytes escaped as \xNN, and cut to a sane length.
  static std::string SafePath(std::string_view path);

 private:
  Sink sink_;
};

}  // namespace server
