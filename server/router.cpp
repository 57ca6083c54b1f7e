#include "server/router.h"

#include <stdexcept>

#include "server/request_log.h"

namespace server {

std::string Router::PatternToRegex(std::string_view pattern) {
  std::string regex;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '{') {
      size_t close = pattern.find('}', i);
      if (close == std::string_view::npos || close == i + 1) {
        throw std::invalid_argument("bad placeholder in route " + std::string(pattern));
      }
      regex += "([^/]+)";
      i = close;
    } else if (std::string_view(".^$|()[]*+?\\}").find(c) != std::string_view::npos) {
      regex.push_back('\\');
      regex.push_back(c);
    } else {
      regex.push_back(c);
    }
  }
  return regex;
}

Handler Router::Wrap(std::string_view pattern, Handler handler) {
  return [route = std::string(pattern), handler = std::move(handler)](const httplib::Request& req,
                                                                       httplib::Response& res) {
    RequestLog::NoteRoute(route);
    handler(req, res);
  };
}

void Router::Get(std::string_view pattern, Handler handler) {
  server_.Get(PatternToRegex(pattern), Wrap(pattern, std::move(handler)));
}
void Router::Post(std::string_view pattern, Handler handler) {
  server_.Post(PatternToRegex(pattern), Wrap(pattern, std::move(handler)));
}
void Router::Put(std::string_view pattern, Handler handler) {
  server_.Put(PatternToRegex(pattern), Wrap(pattern, std::move(handler)));
}
void Router::Delete(std::string_view pattern, Handler handler) {
  server_.Delete(PatternToRegex(pattern), Wrap(pattern, std::move(handler)));
}

}  // namespace server
