#include "server/router.h"

#include <stdexcept>

#include "server/json_reply.h"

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

void Router::Add(std::string_view method, std::string_view pattern, Handler handler, Work work) {
  const size_t brace = pattern.find('{');
  routes_.push_back(Route{std::string(method), std::string(pattern), std::string(pattern.substr(0, brace)),
                          std::regex(PatternToRegex(pattern), std::regex::ECMAScript | std::regex::optimize),
                          std::move(handler), work});
}

void Router::Get(std::string_view pattern, Handler handler, Work work) { Add("GET", pattern, std::move(handler), work); }
void Router::Get(std::string_view pattern, Handler handler, std::function<bool()> quickNow) {
  Add("GET", pattern, std::move(handler), Work::kBlocking);
  routes_.back().quickNow = std::move(quickNow);
}
void Router::Post(std::string_view pattern, Handler handler, Work work) {
  Add("POST", pattern, std::move(handler), work);
}
void Router::Put(std::string_view pattern, Handler handler, Work work) { Add("PUT", pattern, std::move(handler), work); }
void Router::Delete(std::string_view pattern, Handler handler, Work work) {
  Add("DELETE", pattern, std::move(handler), work);
}

const Router::Route* Router::Find(Request& req) const {
  // HEAD is answered by the GET route; the transport leaves the body out.
  const std::string_view method = req.method == "HEAD" ? std::string_view("GET") : std::string_view(req.method);
  std::smatch found;
  for (const Route& route : routes_) {
    if (route.method != method || !req.path.starts_with(route.prefix)) continue;
    if (route.prefix.size() == route.pattern.size()) {
      if (req.path.size() != route.pattern.size()) continue;
      req.matches.assign(1, req.path);
      return &route;
    }
    if (!std::regex_match(req.path, found, route.regex)) continue;
    req.matches.assign(found.begin(), found.end());
    return &route;
  }
  return nullptr;
}

std::string_view Router::Dispatch(Request& req, Response& res) const {
  const Route* route = Find(req);
  if (!route) {
    ReplyError(res, 404, "no such route");
    return {};
  }
  route->handler(req, res);
  return route->pattern;
}

}  // namespace server
