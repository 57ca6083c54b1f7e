// The pieces between the socket and the route handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/content_routes.h"
#include "server/request_parser.h"
#include "server/request_log.h"
#include "server/router.h"
#include "tests/support/temp_dir.h"

using server::RequestLog;
using server::Router;

namespace {

// Calls SplitTarget directly, without a socket. The path and the query are decoded by different
// rules: a plus stays a plus in the path but becomes a space in the query, while percent escapes
// are decoded in both.
TEST(RequestTargets, PathIsDecodedAndEverythingAfterTheFirstQuestionMarkIsTheQuery) {
  using Query = std::multimap<std::string, std::string>;
  struct Case {
    std::string target;
    bool ok;
    std::string path;
    Query query;
  };
  // In the query of /x, the empty part between the two ampersands is dropped, and c without an
  // equals sign gets an empty value. In v=3?v=1 the first equals sign splits, which leaves 3?v=1
  // as the value.
  const std::vector<Case> cases = {
      {"/health", true, "/health", {}},
      {"/sprites/cat.png?v=3?v=1", true, "/sprites/cat.png", {{"v", "3?v=1"}}},
      {"/a?b?c?d", true, "/a", {{"b?c?d", ""}}},
      {"/x?a=1&b=two+words&a=%41&&c", true, "/x", {{"a", "1"}, {"a", "A"}, {"b", "two words"}, {"c", ""}}},
      {"/audio/a%20b%2Fc.wav", true, "/audio/a b/c.wav", {}},
      {"/plus+stays", true, "/plus+stays", {}},
      {"http://host:1/health?x=1", true, "/health", {{"x", "1"}}},
      {"HTTP://host", true, "/", {}},
      {"/bad%2", false, "", {}},
      {"/bad%zz", false, "", {}},
      {"/q?x=%g0", false, "", {}},
      {"health", false, "", {}},
      {"*", false, "", {}},
      {"", false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::string path;
    Query query;
    // Fatal, so a wrong verdict stops the test before path and query are compared.
    ASSERT_EQ(server::RequestParser::SplitTarget(c.target, path, query), c.ok);
    // For a refused target the outputs are not compared, so callers should not rely on what they
    // hold.
    if (!c.ok) continue;
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(query, c.query);
  }
}

// A placeholder takes at least one character and does not cross a slash. Text around it must match
// exactly, so the dot in .wav is a plain dot and not a wildcard.
TEST(RouterPatterns, PlaceholdersMatchOneSegmentAndTheRestIsLiteral) {
  struct Case {
    std::string pattern, path;
    bool fits;
    std::vector<std::string> segments;
  };
  // Two placeholders side by side show how the text is shared out: for abc the first takes as much
  // as it can, ab, and leaves c for the second. With a alone nothing is left for the second, so
  // the match fails.
  const std::vector<Case> cases = {
      {"/health", "/health", true, {}},
      {"/health", "/health/", false, {}},
      {"/audio/{name}.wav", "/audio/cat.wav", true, {"cat"}},
      {"/audio/{name}.wav", "/audio/catXwav", false, {}},
      {"/audio/{name}.wav", "/audio/a/b.wav", false, {}},
      {"/audio/{name}.wav", "/audio/.wav", false, {}},
      {"/audio/{name}.wav", "/audio/a.wav.wav", true, {"a.wav"}},  // the longest value that fits
      {"/audio/{name}.wav", "/audio/.wav.wav", true, {".wav"}},
      {"/user/{userID}/group", "/user/u1/group", true, {"u1"}},
      {"/user/{userID}/group", "/user//group", false, {}},
      {"/user/{userID}/group", "/user/u1/group/", false, {}},
      {"/user/{a}/stage/{b}", "/user/u1/stage/s.2", true, {"u1", "s.2"}},
      {"/x/{a}{b}", "/x/abc", true, {"ab", "c"}},
      {"/x/{a}{b}", "/x/a", false, {}},
      {"/x.{a}", "/x.", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " " + c.path);
    std::vector<std::string> segments;
    EXPECT_EQ(Router::Matches(c.pattern, c.path, &segments), c.fits);
    if (c.fits) {
      EXPECT_EQ(segments, c.segments);
    }
  }
  // Broken patterns throw instead of failing to match, so a mistake in a route is not mistaken for
  // an unknown path. A null segment list is passed here, as no segments are wanted.
  EXPECT_THROW(Router::Matches("/x/{}", "/x/a", nullptr), std::invalid_argument);
  EXPECT_THROW(Router::Matches("/x/{open", "/x/a", nullptr), std::invalid_argument);
}

TEST(RouterDispatch, PicksTheRouteByMethodAndPathAndHandsOverTheSegments) {
  Router router;
  std::string ran;
  // Builds a handler that records its own name and segments. The name is copied into the handler,
  // because the argument is gone by the time the handler runs; ran is shared by reference so the
  // test can read it.
  auto note = [&ran](std::string name) {
    return [&ran, name](const server::Request& req, server::Response& res) {
      ran = name;
      // Starts at 1, as the placeholder values begin there. GET on /user/u1/stage/s2 records
      // get-stage u1 s2.
      for (size_t i = 1; i < req.matches.size(); ++i) ran += " " + req.matches[i];
      res.SetContent(name, "text/plain");
    };
  };
  router.Get("/user/{userID}/stage/{stageID}", note("get-stage"));
  router.Put("/user/{userID}/stage/{stageID}", note("put-stage"));
  router.Post("/user", note("post-user"));
  router.Delete("/user/{userID}", note("delete-user"));

  struct Case {
    std::string method, path, ran, route;
    int status;
  };
  // HEAD runs the handler registered for GET. The a%20b case comes through unchanged because
  // Dispatch works on a path that was decoded earlier.
  const std::vector<Case> cases = {
      {"GET", "/user/u1/stage/s2", "get-stage u1 s2", "/user/{userID}/stage/{stageID}", 200},
      {"HEAD", "/user/u1/stage/s2", "get-stage u1 s2", "/user/{userID}/stage/{stageID}", 200},
      {"PUT", "/user/u1/stage/s2", "put-stage u1 s2", "/user/{userID}/stage/{stageID}", 200},
      {"POST", "/user", "post-user", "/user", 200},
      {"DELETE", "/user/a%20b", "delete-user a%20b", "/user/{userID}", 200},
      {"POST", "/user/u1/stage/s2", "", "", 404},
      {"GET", "/user/u1/stage/s2/extra", "", "", 404},
      {"GET", "/user//stage/s2", "", "", 404},
      {"DELETE", "/user", "", "", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    // Without this, a request that matches nothing would still show the previous case's handler.
    ran.clear();
    server::Request req;
    req.method = c.method;
    req.path = c.path;
    server::Response res;
    // Dispatch returns the pattern and not the path, so requests for different users share one
    // route name. For a 404 it is empty, which the log shows as a dash.
    EXPECT_EQ(router.Dispatch(req, res), c.route);
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(res.status, c.status);
    if (c.status == 404) {
      EXPECT_EQ(res.contentType, "application/json");
      EXPECT_NE(res.body.find("\"message\""), std::string::npos) << res.body;
    }
  }
}

TEST(RequestLogLines, ShowMethodRouteStatusAndMilliseconds) {
  // 0.25 lies exactly between 0.2 and 0.3, and rounding half to even gives 0.2.
  EXPECT_EQ(RequestLog::Format("GET", "/health", 200, 0.25), "GET /health 200 0.2 ms");
  EXPECT_EQ(RequestLog::Format("POST", "/user/{userID}/group", 404, 12.0), "POST /user/{userID}/group 404 12.0 ms");
  EXPECT_EQ(RequestLog::Format("GET", "", 400, std::nullopt), "GET - 400 - ms");
  // Spaces and line breaks become hex escapes, so a path can neither add a field nor start a
  // forged log line. The backslash is escaped too, which keeps a literal one distinct from an
  // escape.
  EXPECT_EQ(RequestLog::SafePath("/a b\r\nGET /forged 200"), "/a\\x20b\\x0d\\x0aGET\\x20/forged\\x20200");
  EXPECT_EQ(RequestLog::SafePath("/caf\xc3\xa9\\"), "/caf\\xc3\\xa9\\x5c");
  const std::string longPath(1000, 'a');
  // Long paths are shortened: 1000 characters come out as 203.
  EXPECT_EQ(RequestLog::SafePath(longPath).size(), 203u);
}

TEST(ResolveInside, KeepsNamesInsideTheFolder) {
  testsupport::TempDir dir;
  dir.Write("root/cat.wav", "cat");
  dir.Write("root/sub/dog.wav", "dog");
  dir.Write("outside.wav", "secret");
  dir.Write("root2/x.wav", "sibling with a common prefix");
  // The links cover three ends: a file outside the root, a file inside it, and the root folder
  // itself. Where a link leads decides the result, not where it lies.
  std::filesystem::create_symlink(dir / "outside.wav", dir / "root/out.wav");
  std::filesystem::create_symlink(dir / "root/cat.wav", dir / "root/in.wav");
  std::filesystem::create_symlink(dir / "root", dir / "root/loop.wav");
  const auto root = dir / "root";

  // Expected paths are made canonical because the temporary folder may itself be reached through a
  // link.
  EXPECT_EQ(server::ResolveInside(root, "cat.wav"), std::filesystem::canonical(root / "cat.wav"));
  EXPECT_EQ(server::ResolveInside(root, "sub/dog.wav"), std::filesystem::canonical(root / "sub/dog.wav"));
  EXPECT_EQ(server::ResolveInside(root, "in.wav"), std::filesystem::canonical(root / "cat.wav"));
  EXPECT_EQ(server::ResolveInside(root, "sub/../cat.wav"), std::filesystem::canonical(root / "cat.wav"));
  // The root2 name would pass a plain text comparison with root, so whole path parts must be
  // compared. The length 12 keeps the NUL and the .png behind it; without it the string would end
  // at cat.wav, which resolves. Folders are refused as well as missing files.
  for (std::string name : {std::string("../outside.wav"), std::string("sub/../../outside.wav"), std::string("out.wav"),
                           (dir / "outside.wav").string(), std::string("../root2/x.wav"), std::string("loop.wav"),
                           std::string("."), std::string(""), std::string("..\\outside.wav"),
                           std::string("cat.wav\0.png", 12), std::string("missing.wav"), std::string("sub")}) {
    EXPECT_EQ(server::ResolveInside(root, name), std::nullopt) << name;
  }
  // A missing root is reported as no result and not as an exception.
  EXPECT_EQ(server::ResolveInside(dir / "no-such-folder", "cat.wav"), std::nullopt);
}

}  // namespace
