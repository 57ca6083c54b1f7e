#pragma once
// One line on stderr per answered request: method, route, status and
// milliseconds. The route is the pattern a handler was registered under
// ("/audio/{name}.wav"), or the bare path when no route matched. Query
// strings, headers (the Authorization token among them) and bodies are
// never written.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace server {

class RequestLog {
 public:
  using Sink = std::function<void(const std::string& line)>;
  explicit RequestLog(Sink sink);  // a null sink writes to stderr

  // Called on the worker thread that handles the request, when its first
  // bytes are there.
  static void Begin();
  static void NoteRoute(std::string_view pattern);
  // `path` is used only when no route was noted.
  void End(std::string_view method, std::string_view path, int status);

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
