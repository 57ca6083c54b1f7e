// The curl transport's guards: redirects keep the request as sent, a
// transfer that stalls ends, and an answer that grows too large is dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/log.h"
#include "poll_loop.h"
#include "tests/support/staged_server.h"

using namespace std::chrono_literals;
using nettest::PollUntil;
using platform::HttpRequest;
using platform::HttpResponse;
using testsupport::Connection;
using testsupport::ReceivedRequest;
using testsupport::StagedServer;

namespace {

// Takes the client as a parameter because the tests here build their own, some with special
// limits. The callback writes to a local variable, so the result is read only after polling has
// ended.
HttpResponse Fetch(platform::Http& http, HttpRequest request, std::chrono::milliseconds bound = 20s) {
  std::optional<HttpResponse> answer;
  http.Send(std::move(request), [&](const HttpResponse& r) { answer = r; });
  EXPECT_TRUE(PollUntil(http, [&] { return answer.has_value(); }, bound)) << "no callback in time";
  return answer.value_or(HttpResponse{});
}

// By default curl, like browsers, turns a POST into a GET after 301, 302 or 303, which would lose
// the body. The client has to send the same method and body again for those as well as for 307 and
// 308.
TEST(CurlRedirects, KeepTheMethodAndTheBodyForEveryRedirectStatus) {
  StagedServer server;
  for (int status : {301, 302, 303, 307, 308}) {
    server.On("/from/" + std::to_string(status), [status](Connection& conn, const ReceivedRequest&) {
      conn.Write("HTTP/1.1 " + std::to_string(status) +
                 " Moved\r\nLocation: /to\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
  }
  server.On("/to", [](Connection& conn, const ReceivedRequest&) { conn.Answer(200, "OK", "text/plain", "arrived"); });
  auto http = platform::MakeCurlHttp();
  const std::string body = R"({"stageAttemptID":"a1","stars":3})";
  for (const char* method : {"POST", "PUT"}) {
    for (int status : {301, 302, 303, 307, 308}) {
      SCOPED_TRACE(std::string(method) + " after " + std::to_string(status));
      const size_t before = server.ReceivedCount();
      HttpResponse r = Fetch(*http, {method, server.Url("/from/" + std::to_string(status)),
                                     {{"Content-Type", "application/json"}}, body});
      EXPECT_EQ(r.status, 200);
      const auto received = server.Received();
      // Two more than before: the request to /from and the repeated one to /to. The ASSERT also
      // guards the use of the last entry below.
      ASSERT_EQ(received.size(), before + 2);
      const ReceivedRequest& last = received.back();
      EXPECT_EQ(last.target, "/to");
      EXPECT_EQ(last.method, method);
      EXPECT_EQ(last.body, body);
    }
  }
}

// A server's Location header must not make the client read local files or speak another protocol.
TEST(CurlRedirects, NeverLeaveHttpAndHttps) {
  StagedServer server;
  for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x", "dict://127.0.0.1/x"}) {
    server.On("/away", [target](Connection& conn, const ReceivedRequest&) {
      conn.Write(std::string("HTTP/1.1 302 Found\r\nLocation: ") + target +
                 "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    auto http = platform::MakeCurlHttp();
    SCOPED_TRACE(target);
    HttpResponse r = Fetch(*http, {"GET", server.Url("/away"), {}, {}});
    // The refused redirect is reported as a failed transfer, not as a 302 answer that the caller
    // might try to handle.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
    EXPECT_NE(r.error, "");
  }
}

TEST(CurlStalls, ATransferThatStopsMovingEndsWithStatusZero) {
  StagedServer server;
  // Far longer than the stall limit of 1 s set below, so it is the client that ends the transfer
  // and not the server.
  server.On("/silent", [&server](Connection&, const ReceivedRequest&) { server.Pause(20s); });
  server.On("/stops-halfway", [&server](Connection& conn, const ReceivedRequest&) {
    // Here the status line and 11 bytes of body have arrived before the silence, so the limit has
    // to apply in mid-body as well as before the first byte.
    conn.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n{\"partial\":");
    server.Pause(20s);
  });
  server.On("/slow-but-moving", [&server](Connection& conn, const ReceivedRequest&) {
    conn.Write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\n");
    // Six bytes with 0.4 s before each take about 2.4 s in all, more than the 1 s limit. A limit
    // on the whole transfer would fail this case; one on silence does not.
    for (char c : std::string("moving")) {
      server.Pause(400ms);
      conn.Write(std::string(1, c));
    }
  });
  platform::HttpTransferLimits limits;
  limits.stallSeconds = 1;
  auto http = platform::MakeCurlHttp(limits);
  for (const char* path : {"/silent", "/stops-halfway"}) {
    SCOPED_TRACE(path);
    HttpResponse r = Fetch(*http, {"GET", server.Url(path), {}, {}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
    EXPECT_NE(r.error, "");
  }
  // Slow is not stalled: a byte every 0.4 s keeps the transfer alive.
  HttpResponse moving = Fetch(*http, {"GET", server.Url("/slow-but-moving"), {}, {}});
  EXPECT_EQ(moving.status, 200);
  EXPECT_EQ(moving.body, "moving");
}

TEST(CurlAnswerSize, AnAnswerOverTheCapIsDroppedWithOneLogLine) {
  StagedServer server;
  const std::string big(5000, 'x');
  server.On("/announced", [&big](Connection& conn, const ReceivedRequest&) { conn.Answer(200, "OK", "text/plain", big); });
  // Without a Content-Length the size is not known beforehand, so the client has to count the
  // bytes as they come in.
  server.On("/unannounced", [&big](Connection& conn, const ReceivedRequest&) {
    conn.Write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big);
  });
  server.On("/fits", [](Connection& conn, const ReceivedRequest&) {
    // Exactly as many bytes as the cap, which shows that the cap itself is still allowed.
    conn.Answer(200, "OK", "text/plain", std::string(1000, 'y'));
  });
  platform::HttpTransferLimits limits;
  limits.maxAnswerBytes = 1000;
  auto http = platform::MakeCurlHttp(limits);
  platform::Log::SetEcho(false);
  for (const char* path : {"/announced", "/unannounced"}) {
    SCOPED_TRACE(path);
    // Cleared for each path, so a line left from the earlier one cannot satisfy the check.
    platform::Log::ClearRecent();
    HttpResponse r = Fetch(*http, {"GET", server.Url(std::string(path) + "?token=SECRET"), {}, {}});
    platform::Log::Flush();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
    // The address is logged without its query string, where a token may stand; the check after
    // this one confirms that the token is absent.
    EXPECT_TRUE(platform::Log::Contains("The answer from " + server.Url(path) + " is larger than 1000 bytes"));
    EXPECT_FALSE(platform::Log::Contains("SECRET"));
  }
  HttpResponse fits = Fetch(*http, {"GET", server.Url("/fits"), {}, {}});
  EXPECT_EQ(fits.status, 200);
  EXPECT_EQ(fits.body.size(), 1000u);
  // The echo setting is global, so it is put back for the tests that follow.
  platform::Log::SetEcho(true);
}

}  // namespace
