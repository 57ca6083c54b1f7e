#pragma once
// Route handlers under readable patterns, and the dispatch of a request to
// them. "{name}" in a pattern matches one path segment (no "/"); its value
// is in req.matches[1], [2], ... in order. The pattern is what the request
// log shows, so values in the path (ids, file names) stay out of it.
// The router knows nothing of the HTTP library: the transport hands it a
// Request and sends the Response it fills.
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "server/http_types.h"

namespace server {

class Router {
 public:
  void Get(std::string_view pattern, Handler handler);
  void Post(std::string_view pattern, Handler handler);
  void Put(std::string_view pattern, Handler handler);
  void Delete(std::string_view pattern, Handler handler);

  // Runs the handler whose method and pattern fit, after filling
  // req.matches; answers 404 with a JSON message when none does. Returns
  // the pattern that matched, or "" when none did.
  std::string_view Dispatch(Request& req, Response& res) const;

  // "/audio/{name}.wav" -> "/audio/([^/]+)\.wav"
  static std::string PatternToRegex(std::string_view pattern);

 private:
  struct Route {
    std::string method;
    std::string pattern;
    std::regex regex;
    Handler handler;
  };
  void Add(std::string_view method, std::string_view pattern, Handler handler);
  std::vector<Route> routes_;
};

}  // namespace server
