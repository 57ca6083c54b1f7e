#pragma once
// Route handlers under readable patterns, and the dispatch of a request to
// them. "{name}" in a pattern matches one path segment (no "/"); its value
// is in req.matches[1], [2], ... in order. The pattern is what the request
// log shows, so values in the path (ids, file names) stay out of it.
// The router knows nothing of the HTTP library: the transport hands it a
// Request and sends the Response it fills.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http_types.h"

namespace server {

class Router {
 public:
  // Where a handler runs. Handlers that touch storage or hash passwords
  // may block and run on the worker pool (the default); a handler marked
  // kQuick never blocks (no storage, no waiting) and runs straight on the
  // thread that reads the connection. kHashing handlers check or make
  // password hashes and run on a pool of their own, so that a burst of
  // sign-ins never holds the workers that answer other routes.
  enum class Work { kBlocking, kQuick, kHashing };

  struct Route {
    std::string method;
    std::string pattern;
    std::string prefix;  // the literal text before the first "{"
    // The pattern cut at its placeholders: literal texts, with "" where a
    // placeholder stands ("/user/{id}/group" -> "/user/", "", "/group").
    std::vector<std::string> parts;
    Handler handler;
    Work work = Work::kBlocking;
    // For a blocking route: when this says yes at the time of a request,
    // the handler runs straight on the connection's thread instead (it
    // knows then that it will not block).
    std::function<bool()> quickNow;
  };

  void Get(std::string_view pattern, Handler handler, Work work = Work::kBlocking);
  void Post(std::string_view pattern, Handler handler, Work work = Work::kBlocking);
  void Put(std::string_view pattern, Handler handler, Work work = Work::kBlocking);
  void Delete(std::string_view pattern, Handler handler, Work work = Work::kBlocking);
  // A GET route that blocks only sometimes (see Route::quickNow).
  void Get(std::string_view pattern, Handler handler, std::function<bool()> quickNow);

  // The route whose method and pattern fit the request (HEAD finds the GET
  // route), with req.matches filled; nullptr when none does.
  const Route* Find(Request& req) const;
  // Find, then run the handler; answers 404 with a JSON message when no
  // route fits. Returns the pattern that matched, or "" when none did.
  std::string_view Dispatch(Request& req, Response& res) const;

  // Whether `path` fits `pattern`; each "{name}" takes one or more
  // characters other than "/" (as many as still let the rest fit), and
  // their values go to `segments` in order. Throws std::invalid_argument
  // for a pattern with an empty or unclosed placeholder.
  static bool Matches(std::string_view pattern, std::string_view path, std::vector<std::string>* segments);

 private:
  void Add(std::string_view method, std::string_view pattern, Handler handler, Work work);
  std::vector<Route> routes_;
};

}  // namespace server
