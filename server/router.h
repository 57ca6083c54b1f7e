#pragma once
// Registers route handlers on the HTTP server under readable patterns.
// "{name}" in a pattern matches one path segment (no "/"); its value is in
// req.matches[1], [2], ... in order. The pattern is what the request log
// shows, so values in the path (ids, file names) stay out of it.
#include <httplib.h>

#include <functional>
#include <string>
#include <string_view>

namespace server {

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

class Router {
 public:
  explicit Router(httplib::Server& server) : server_(server) {}

  void Get(std::string_view pattern, Handler handler);
  void Post(std::string_view pattern, Handler handler);
  void Put(std::string_view pattern, Handler handler);
  void Delete(std::string_view pattern, Handler handler);

  // "/audio/{name}.wav" -> "/audio/([^/]+)\.wav"
  static std::string PatternToRegex(std::string_view pattern);

 private:
  Handler Wrap(std::string_view pattern, Handler handler);
  httplib::Server& server_;
};

}  // namespace server
