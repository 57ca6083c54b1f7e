/*
 * Keeps a list of routes and finds the one that fits a request. A pattern is cut into parts once,
 * when it is added, and requests are then matched against those parts. Routes are tried in the
 * order they were added and the first fit wins, so with overlapping patterns the order of
 * registration decides. Find returns a pointer into the route list, which a later addition may
 * move, so registration has to end before dispatch begins.
 */
#include "server/router.h"

#include <algorithm>
#include <stdexcept>

#include "server/json_reply.h"

namespace server {

namespace {

std::vector<std::string> SplitPattern(std::string_view pattern) {
  std::vector<std::string> parts;
  std::string literal;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '{') {
      literal.push_back(pattern[i]);
      continue;
    }
    const size_t close = pattern.find('}', i);
    // Refuses an unclosed "{" as well as "{}"; the name between the braces is otherwise dropped,
    // since values are told apart by position.
    if (close == std::string_view::npos || close == i + 1) {
      throw std::invalid_argument("bad placeholder in route " + std::string(pattern));
    }
    // Empty literals are left out, so an empty part can only mean a placeholder. In "{a}{b}" there
    // are just two empty parts.
    if (!literal.empty()) parts.push_back(std::move(literal));
    // A moved-from string has no defined content, so it is cleared before it collects the next
    // literal.
    literal.clear();
    parts.emplace_back();
    i = close;
  }
  if (!literal.empty()) parts.push_back(std::move(literal));
  return parts;
}

// parts[at...] against path[from...]; a placeholder tries its longest
// value first.
bool MatchParts(const std::vector<std::string>& parts, size_t at, std::string_view path,
                std::vector<std::string_view>& values) {
  // With all parts used, the path fits only if nothing of it is left over.
  if (at == parts.size()) return path.empty();
  const std::string& part = parts[at];
  if (!part.empty()) return path.starts_with(part) && MatchParts(parts, at + 1, path.substr(part.size()), values);
  const size_t segment = std::min(path.find('/'), path.size());
  // Shorter values are tried until the rest fits: for "{a}.{b}" and "x.y.z", a first takes
  // "x.y.z", then "x.y.", then "x.y", which leaves ".z" and gives b = "z". An empty segment never
  // enters the loop, so a placeholder cannot match nothing.
  for (size_t length = segment; length >= 1; --length) {
    values.push_back(path.substr(0, length));
    if (MatchParts(parts, at + 1, path.substr(length), values)) return true;
    // Takes back the failed try, so that values ends up holding only the successful ones.
    values.pop_back();
  }
  return false;
}

bool MatchRoute(const std::vector<std::string>& parts, std::string_view path, std::vector<std::string>* segments) {
  std::vector<std::string_view> values;
  if (!MatchParts(parts, 0, path, values)) return false;
  // The values are views into path and are copied here; on a mismatch segments keeps its old
  // content.
  if (segments) segments->assign(values.begin(), values.end());
  return true;
}

}  // namespace

bool Router::Matches(std::string_view pattern, std::string_view path, std::vector<std::string>* segments) {
  return MatchRoute(SplitPattern(pattern), path, segments);
}

void Router::Add(std::string_view method, std::string_view pattern, Handler handler, Work work) {
  const size_t brace = pattern.find('{');
  Route route;
  route.method = method;
  route.pattern = pattern;
  // Without a "{", brace is npos and the prefix is the whole pattern; Find recognises a purely
  // literal route by that.
  route.prefix = pattern.substr(0, brace);
  route.parts = SplitPattern(pattern);
  route.handler = std::move(handler);
  route.work = work;
  routes_.push_back(std::move(route));
}

void Router::Get(std::string_view pattern, Handler handler, Work work) { Add("GET", pattern, std::move(handler), work); }
void Router::Get(std::string_view pattern, Handler handler, std::function<bool()> quickNow) {
  Add("GET", pattern, std::move(handler), Work::kBlocking);
  // Add has just appended this route, so back() is the one to complete.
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
  std::vector<std::string> segments;
  for (const Route& route : routes_) {
    if (route.method != method || !req.path.starts_with(route.prefix)) continue;
    // A literal route needs no part matching: the prefix already fits, so equal length means equal
    // text.
    if (route.prefix.size() == route.pattern.size()) {
      if (req.path.size() != route.pattern.size()) continue;
      req.matches.assign(1, req.path);
      return &route;
    }
    if (!MatchRoute(route.parts, req.path, &segments)) continue;
    req.matches.clear();
    req.matches.reserve(segments.size() + 1);
    // Index 0 holds the whole path, which puts the first placeholder's value at index 1.
    req.matches.push_back(req.path);
    for (std::string& segment : segments) req.matches.push_back(std::move(segment));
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
  // The view points into the router's own route, so it stays valid after the request is gone.
  return route->pattern;
}

}  // namespace server
