/*
 * Exercises the client from platform::MakeCurlHttp against a server staged in the test itself.
 * Send takes a request and a callback, and the callback runs later from Poll, so the tests send,
 * poll until a captured variable changes and then check it. Handlers and callbacks that depend on
 * each other's timing are put in order with the server's Signal and WaitFor instead of with sleeps
 * alone. The cases cover ordinary answers, transfers that break off, requests refused before
 * sending, cancelling, callbacks that call the client again, and destroying it with work in
 * flight.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/staged_server.h"
#include "platform/http.h"
#include "poll_loop.h"

using namespace std::chrono_literals;
using testsupport::Connection;
using testsupport::StagedServer;
using nettest::PollUntil;
using testsupport::ReceivedRequest;
using platform::HttpRequest;
using platform::HttpResponse;

namespace {

// A limit for when something is broken, not an expected duration: polling stops as soon as the
// condition holds.
constexpr auto kBound = 10s;

// Finds the first header of that name, ignoring case as HTTP does. An absent header gives nullopt,
// which differs from a header with an empty value.
std::optional<std::string> HeaderOf(const HttpResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    // The sizes are compared first because this form of std::equal reads as many characters from
    // `name` as `key` has.
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      return value;
    }
  }
  return std::nullopt;
}

class CurlHttpTest : public ::testing::Test {
 protected:
  // Sends one request and polls until its answer is in.
  HttpResponse Fetch(HttpRequest request) {
    std::optional<HttpResponse> answer;
    http->Send(std::move(request), [&](const HttpResponse& r) { answer = r; });
    EXPECT_TRUE(PollUntil(*http, [&] { return answer.has_value(); }, kBound)) << "no answer in time";
    // After a time-out this returns a default response, so the caller's own checks run on a valid
    // object instead of an empty optional.
    return answer.value_or(HttpResponse{});
  }
  HttpResponse Get(std::string_view target) { return Fetch({"GET", server.Url(target), {}, {}}); }

  StagedServer server;
  // Declared after the server and therefore destroyed before it.
  std::unique_ptr<platform::Http> http = platform::MakeCurlHttp();
};

// The name serves both as the path on the server and as the trace label. An empty contentType
// means that the header is not checked.
struct AnswerCase {
  const char* name;
  int status;
  const char* reason;
  const char* contentType;
  std::string body;
};

TEST_F(CurlHttpTest, DeliversStatusBodyAndHeadersOfEveryKindOfAnswer) {
  const std::vector<AnswerCase> cases = {
      {"no-content", 204, "No Content", "", ""},
      {"empty-array", 200, "OK", "application/json", "[]"},
      {"array-of-objects", 200, "OK", "application/json", R"([{"_id":"a"},{"_id":"b"}])"},
      {"plain-text", 200, "OK", "text/plain", "nothing here"},
      {"html", 502, "Bad Gateway", "text/html", "<html><body><h1>502</h1></body></html>"},
      {"server-error-json", 500, "Internal Server Error", "application/json", R"({"message":"boom"})"},
      {"teapot", 418, "I'm a teapot", "text/plain", "short and stout"},
      {"binary", 200, "OK", "image/png", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11)},
  };
  for (const auto& c : cases) {
    // The case is captured by value, so the handler keeps its own copy and does not depend on the
    // loop variable.
    server.On("/" + std::string(c.name), [c](Connection& conn, const ReceivedRequest&) {
      conn.Answer(c.status, c.reason, c.contentType, c.body);
    });
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse r = Get("/" + std::string(c.name));
    // A 500 or 502 is still a complete answer: its status and body are delivered and `error` stays
    // empty. `error` is for transfers that failed.
    EXPECT_EQ(r.status, c.status);
    // The binary body is built with an explicit length of 11 since it contains zero bytes; a
    // client that handled it as a C string would cut it short here.
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.error, "");
    if (*c.contentType) {
      EXPECT_EQ(HeaderOf(r, "Content-Type"), c.contentType);
    }
    EXPECT_EQ(HeaderOf(r, "Connection"), "close");
  }
}

// The first hop carries an X-Hop header that the second lacks. Finding it in the result would mean
// that headers of both hops had been gathered together.
TEST_F(CurlHttpTest, FollowsRedirectsAndReportsTheFinalAnswerOnly) {
  server.On("/old", [](Connection& conn, const ReceivedRequest&) {
    conn.Write("HTTP/1.1 302 Found\r\nLocation: /new\r\nX-Hop: old\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  server.On("/new", [](Connection& conn, const ReceivedRequest&) { conn.Answer(200, "OK", "text/plain", "moved"); });
  HttpResponse r = Get("/old");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "moved");
  EXPECT_FALSE(HeaderOf(r, "X-Hop").has_value());
}

// A port that is bound but not listening refuses connections for as long
// as the socket stays open.
class RefusingPort {
 public:
  // The port in the zeroed address is 0, which lets the system pick a free one; getsockname then
  // tells which it was.
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Goes in as the size of the buffer and comes back as the size of the address written.
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    // The port is stored in network byte order. Port 8080 is 0x1F90 and would read as 0x901F, or
    // 36895, on a little-endian machine without ntohs.
    port_ = ntohs(address.sin_port);
  }
  // Closing gives the port back to the system, so the object has to live until the last request to
  // it has ended.
  ~RefusingPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Five ways to end without a whole answer, all reported alike. The caller can tell them from an
// HTTP error by status 0 together with a non-empty `error`.
TEST_F(CurlHttpTest, ATransferWithoutACompleteAnswerEndsWithStatusZeroEmptyBodyAndAnError) {
  server.On("/reset-mid-body", [](Connection& conn, const ReceivedRequest&) {
    // Announces 100000 bytes, sends 11 of them and then resets the connection.
    conn.Write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n{\"partial\":");
    conn.Reset();
  });
  server.On("/closed-mid-body", [](Connection& conn, const ReceivedRequest&) {
    // Sends 13 of the 50 bytes announced and returns. Here the close is orderly, so only the
    // missing length shows that the body is incomplete.
    conn.Write("HTTP/1.1 200 OK\r\nContent-Length: 50\r\nConnection: close\r\n\r\nonly a little");
  });
  server.On("/closed-without-answer", [](Connection&, const ReceivedRequest&) {});
  server.On("/not-http", [](Connection& conn, const ReceivedRequest&) { conn.Write("SSH-2.0-hello\r\n"); });
  RefusingPort refusing;

  const std::vector<std::pair<const char*, std::string>> cases = {
      {"refused", "http://127.0.0.1:" + std::to_string(refusing.port()) + "/health"},
      {"reset mid-body", server.Url("/reset-mid-body")},
      {"closed mid-body", server.Url("/closed-mid-body")},
      {"closed without answer", server.Url("/closed-without-answer")},
      {"not HTTP", server.Url("/not-http")},
  };
  for (const auto& [name, url] : cases) {
    SCOPED_TRACE(name);
    HttpResponse r = Fetch({"GET", url, {}, {}});
    // The two mid-body cases had already sent a 200 status line. That status, the headers and the
    // partial body are all dropped, so no caller takes half an answer for a whole one.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
    EXPECT_TRUE(r.headers.empty());
    EXPECT_NE(r.error, "");
  }
}

TEST_F(CurlHttpTest, AnUnknownHostEndsWithStatusZero) {
  std::optional<HttpResponse> answer;
  // The .invalid top-level domain is reserved and does not resolve. The request is sent by hand
  // because Fetch gives up after kBound, which is shorter than the wait allowed below.
  http->Send({"GET", "http://no-such-host.invalid/health", {}, {}}, [&](const HttpResponse& r) { answer = r; });
  // Name lookups may take a resolver time-out on some machines.
  ASSERT_TRUE(PollUntil(*http, [&] { return answer.has_value(); }, 60s));
  EXPECT_EQ(answer->status, 0);
  EXPECT_EQ(answer->body, "");
  EXPECT_NE(answer->error, "");
}

// A body of nullopt means that the request has none; in that case Content-Length is not checked.
struct SendCase {
  const char* method;
  std::optional<std::string> body;
  std::vector<std::pair<std::string, std::string>> headers;
};

TEST_F(CurlHttpTest, SendsMethodHeadersAndBodyExactlyAsGiven) {
  server.On("/echo", [](Connection& conn, const ReceivedRequest&) { conn.Answer(200, "OK", "text/plain", "ok"); });
  // The length of 15 is given because of the zero byte after the first six characters; without it
  // the string would end there. The closing line breaks look like the end of a header block and
  // must arrive as body.
  const std::string binary("{\"a\":\"\0\xff\xfe\"}\r\n\r\n", 15);
  // 3 MiB, or 3145728 bytes, so that one case has a body far larger than the others.
  const std::string large(3 * 1024 * 1024, 'x');
  const std::vector<SendCase> cases = {
      {"GET", std::nullopt, {{"Authorization", "tok3n"}}},
      {"POST", R"({"username":"ada","password":"p"})", {{"Content-Type", "application/json"}}},
      {"POST", std::nullopt, {{"Content-Type", "application/json"}}},
      {"POST", "raw words", {}},
      {"PUT", R"([{"level":3,"mastered":true,"stars":2}])",
       {{"Content-Type", "application/json"}, {"Authorization", "t"}}},
      {"PUT", binary, {}},
      {"DELETE", std::nullopt, {{"X-Empty", ""}}},
      {"DELETE", "{}", {{"Content-Type", "application/json"}}},
      {"POST", large, {{"Content-Type", "application/octet-stream"}}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const SendCase& c = cases[i];
    SCOPED_TRACE(std::to_string(i) + " " + c.method);
    HttpResponse r = Fetch({c.method, server.Url("/echo?case=" + std::to_string(i)), c.headers, c.body});
    ASSERT_EQ(r.status, 200);
    // Requests go out one at a time, so the last one received belongs to this case; the case
    // number in the target confirms it.
    const ReceivedRequest got = server.Received().back();
    EXPECT_EQ(got.method, c.method);
    EXPECT_EQ(got.target, "/echo?case=" + std::to_string(i));
    EXPECT_EQ(got.body, c.body.value_or(""));
    EXPECT_EQ(got.body.size(), c.body.value_or("").size());
    for (const auto& [name, value] : c.headers) {
      // Header gives a null pointer for a missing name, so this has to hold before the value is
      // read. It matters for X-Empty, since curl drops a header with nothing after the colon
      // unless it is written in a special form.
      ASSERT_NE(got.Header(name), nullptr) << name;
      EXPECT_EQ(*got.Header(name), value);
    }
    bool askedForType = false;
    for (const auto& header : c.headers) askedForType |= header.first == "Content-Type";
    // Left to itself, curl labels a POST body as form data. A content type that the caller did not
    // ask for must not appear.
    if (!askedForType) {
      EXPECT_EQ(got.Header("Content-Type"), nullptr) << "content type added";
    }
    // curl may add "Expect: 100-continue" to large uploads and then wait for the server's
    // go-ahead; the 3 MiB case would show it.
    EXPECT_EQ(got.Header("Expect"), nullptr);
    if (c.body) {
      ASSERT_NE(got.Header("Content-Length"), nullptr);
      EXPECT_EQ(*got.Header("Content-Length"), std::to_string(c.body->size()));
    }
  }
}

TEST_F(CurlHttpTest, ASlowAnswerNeverHoldsPollAndArrivesLater) {
  server.On("/slow", [this](Connection& conn, const ReceivedRequest&) {
    server.Pause(2000ms);
    // Signalled before the answer is written, so a genuine answer cannot reach the callback ahead
    // of the signal.
    server.Signal("answering");
    conn.Answer(200, "OK", "application/json", R"({"version":"3.0.0"})");
  });
  bool arrivedBeforeTheServerAnswered = false;
  std::optional<HttpResponse> answer;
  http->Send({"GET", server.Url("/slow"), {}, {}}, [&](const HttpResponse& r) {
    // A wait of 0 ms only asks whether the signal has been given yet. If it has not, the callback
    // ran before the server had answered.
    arrivedBeforeTheServerAnswered = !server.WaitFor("answering", 0ms);
    answer = r;
  });
  nettest::PollStats stats;
  ASSERT_TRUE(PollUntil(*http, [&] { return answer.has_value(); }, kBound, &stats));
  EXPECT_FALSE(arrivedBeforeTheServerAnswered);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, R"({"version":"3.0.0"})");
  // Many frames went by while the answer was on its way, so no Poll()
  // waited for it (one that did would leave one or two; a loaded machine
  // still leaves dozens). The longest Poll() is reported, not asserted:
  // tests do not judge wall-clock time.
  EXPECT_GT(stats.polls, 10);
  std::printf("[ info ] %ld polls, longest %.3f ms\n", stats.polls,
              std::chrono::duration<double, std::milli>(stats.longest).count());
}

TEST_F(CurlHttpTest, WaitingForActivityBlocksUntilTheAnswerInsteadOfSpinning) {
  server.On("/slow", [this](Connection& conn, const ReceivedRequest&) {
    server.Pause(500ms);
    conn.Answer(200, "OK", "application/json", R"({"version":"3.0.0"})");
  });
  http->WaitForActivity(60000);  // nothing in flight: returns at once
  std::optional<HttpResponse> answer;
  http->Send({"GET", server.Url("/slow"), {}, {}}, [&](const HttpResponse& r) { answer = r; });
  int rounds = 0;
  // The cap on rounds ends the loop even if the wait returns at once each time.
  for (; !answer && rounds < 1000; ++rounds) {
    http->Poll();
    // After the Poll that delivers the answer this runs once more with nothing in flight. It then
    // returns at once, as in the call before the request, or the test would sit here for up to a
    // minute.
    http->WaitForActivity(60000);
  }
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, 200);
  // Each wait ends on socket work (connecting, sending, the answer), not on
  // a timer: a handful of rounds, where a wait that did not block would
  // spin through all of them during the server's pause.
  EXPECT_LT(rounds, 50);
}

TEST_F(CurlHttpTest, CallbacksRunInTheOrderAnswersArriveNotTheOrderSent) {
  server.On("/first", [this](Connection& conn, const ReceivedRequest&) {
    // Holds the first answer back until the second has been delivered, which fixes the order of
    // arrival. The 5 s limit lies below kBound, so a missing signal does not block the handler for
    // good.
    server.WaitFor("second delivered", 5000ms);
    conn.Answer(200, "OK", "text/plain", "first");
  });
  server.On("/second", [](Connection& conn, const ReceivedRequest&) { conn.Answer(200, "OK", "text/plain", "second"); });
  std::vector<std::string> order;
  http->Send({"GET", server.Url("/first"), {}, {}}, [&](const HttpResponse& r) { order.push_back(r.body); });
  http->Send({"GET", server.Url("/second"), {}, {}}, [&](const HttpResponse& r) {
    order.push_back(r.body);
    // Given from inside the callback, after its entry is in `order`, so "first" cannot get in
    // ahead of it.
    server.Signal("second delivered");
  });
  // Nothing has been polled yet, so both requests must still count as in flight.
  EXPECT_EQ(http->InFlight(), 2u);
  ASSERT_TRUE(PollUntil(*http, [&] { return order.size() == 2; }, kBound));
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(http->InFlight(), 0u);
}

TEST_F(CurlHttpTest, ManyRequestsInFlightEachGetTheirOwnAnswer) {
  server.On("/n", [](Connection& conn, const ReceivedRequest& request) {
    // Sends back what follows the equals sign: "/n?i=17" is answered with "17", so each answer
    // shows which request it belongs to.
    conn.Answer(200, "OK", "text/plain", request.target.substr(request.target.find('=') + 1));
  });
  constexpr int kCount = 60;
  std::vector<std::optional<std::string>> answers(kCount);
  std::vector<uint64_t> ids;
  for (int i = 0; i < kCount; ++i) {
    // `i` is captured by value, as each callback needs its own slot; `answers` has its full size
    // beforehand and is shared by reference.
    ids.push_back(http->Send({"GET", server.Url("/n?i=" + std::to_string(i)), {}, {}},
                             [&answers, i](const HttpResponse& r) { answers[i] = r.body; }));
  }
  EXPECT_EQ(http->InFlight(), size_t{kCount});
  std::sort(ids.begin(), ids.end());
  // After sorting, equal ids would be neighbours, so finding no adjacent pair means that all 60
  // differ.
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "ids repeat";
  int done = 0;
  ASSERT_TRUE(PollUntil(*http, [&] {
    done = static_cast<int>(std::count_if(answers.begin(), answers.end(), [](auto& a) { return a.has_value(); }));
    return done == kCount;
  }, kBound));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(answers[i], std::to_string(i));
  EXPECT_EQ(http->InFlight(), 0u);
}

// Refusals take the same route as network failures: through the callback, during a Poll. A caller
// can thus finish its own bookkeeping after Send returns, such as storing the id, before any
// callback runs.
TEST_F(CurlHttpTest, RequestsThatCannotBeSentFailOnTheNextPollNeverInsideSend) {
  server.On("/echo", [](Connection& conn, const ReceivedRequest&) { conn.Answer(200, "OK", "text/plain", "ok"); });
  const std::vector<std::pair<const char*, HttpRequest>> cases = {
      {"malformed URL", {"GET", "http://exa mple.com:99999999/", {}, {}}},
      {"unsupported scheme", {"GET", "ftp://127.0.0.1/file", {}, {}}},
      {"unknown method", {"PATCH", server.Url("/echo"), {}, {}}},
      {"header value with line break", {"GET", server.Url("/echo"), {{"X-A", "1\r\nX-Injected: yes"}}, {}}},
      {"header name with colon", {"GET", server.Url("/echo"), {{"X-A: b", "1"}}, {}}},
      {"URL with line break", {"GET", server.Url("/echo") + "\r\nX-Injected: yes", {}, {}}},
  };
  for (const auto& [name, request] : cases) {
    SCOPED_TRACE(name);
    std::optional<HttpResponse> answer;
    http->Send(request, [&](const HttpResponse& r) { answer = r; });
    // Checked before the first Poll, the only point at which a callback run inside Send can be
    // told from one run by Poll.
    EXPECT_FALSE(answer.has_value()) << "callback ran inside Send";
    ASSERT_TRUE(PollUntil(*http, [&] { return answer.has_value(); }, kBound));
    EXPECT_EQ(answer->status, 0);
    EXPECT_EQ(answer->body, "");
    EXPECT_NE(answer->error, "");
  }
  // Four of the six cases point at the working server, so a count of zero shows that they were
  // stopped before sending and that no injected header went out.
  EXPECT_EQ(server.ReceivedCount(), 0u);
}

TEST_F(CurlHttpTest, ACancelledRequestNeverCallsBack) {
  server.On("/slow", [this](Connection& conn, const ReceivedRequest&) {
    server.Pause(300ms);
    conn.Answer(200, "OK", "text/plain", "late");
    server.Signal("answered");
  });
  server.On("/quick", [](Connection& conn, const ReceivedRequest&) { conn.Answer(200, "OK", "text/plain", "q"); });
  bool slowCalled = false, failedCalled = false, quickCalled = false;
  // The handler pauses for 300 ms, which leaves time to cancel while the server is already busy
  // with the request.
  uint64_t slow = http->Send({"GET", server.Url("/slow"), {}, {}}, [&](const HttpResponse&) { slowCalled = true; });
  uint64_t failed = http->Send({"PATCH", server.Url("/quick"), {}, {}}, [&](const HttpResponse&) { failedCalled = true; });
  http->Cancel(failed);  // refused inside Send, waiting for the next Poll
  http->Send({"GET", server.Url("/quick"), {}, {}}, [&](const HttpResponse&) { quickCalled = true; });
  // Two, not three: the PATCH request is refused by the client and does not reach the server.
  ASSERT_TRUE(PollUntil(*http, [&] { return server.ReceivedCount() == 2; }, kBound));
  http->Cancel(slow);
  http->Cancel(slow);     // twice: harmless
  http->Cancel(987654);   // unknown: harmless
  // Waits until the server has written the answer to the cancelled request too; checking earlier
  // would prove nothing about late delivery.
  ASSERT_TRUE(PollUntil(*http, [&] { return quickCalled && server.WaitFor("answered", 0ms); }, kBound));
  // Some more frames in which a late delivery would show up.
  PollUntil(*http, [] { return false; }, 100ms);
  EXPECT_FALSE(slowCalled);
  EXPECT_FALSE(failedCalled);
  EXPECT_EQ(http->InFlight(), 0u);
}

TEST_F(CurlHttpTest, CallbacksMaySendCancelAndPollAgain) {
  server.On("/echo", [](Connection& conn, const ReceivedRequest& request) {
    conn.Answer(200, "OK", "text/plain", request.target);
  });
  std::vector<std::string> seen;
  // Declared ahead of the first Send because its callback captures it by reference. The id is
  // filled in by the second Send, still before the Poll that runs the callback.
  uint64_t victim = 0;
  // Both are refused inside Send and wait together for the next Poll.
  http->Send({"PATCH", server.Url("/echo"), {}, {}}, [&](const HttpResponse&) {
    seen.push_back("one");
    http->Cancel(victim);  // finished too, but not yet delivered
    http->Poll();          // nested Poll does nothing
    http->Send({"GET", server.Url("/echo?from=callback"), {}, {}}, [&](const HttpResponse& r) {
      seen.push_back(r.body);
    });
  });
  victim = http->Send({"PATCH", server.Url("/echo"), {}, {}}, [&](const HttpResponse&) { seen.push_back("two"); });
  ASSERT_TRUE(PollUntil(*http, [&] { return seen.size() == 2; }, kBound));
  // "two" must be missing although its request had already finished: cancelling also withdraws a
  // result that is waiting for delivery.
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "/echo?from=callback"}));
  EXPECT_EQ(http->InFlight(), 0u);
}

// PATCH is refused without touching the network, so both results are ready at the first Poll and
// the test needs no waiting.
TEST_F(CurlHttpTest, ACallbackThatThrowsLeavesLaterAnswersForTheNextPoll) {
  std::vector<int> seen;
  http->Send({"PATCH", "http://127.0.0.1/", {}, {}}, [&](const HttpResponse&) {
    seen.push_back(1);
    throw std::runtime_error("caller bug");
  });
  http->Send({"PATCH", "http://127.0.0.1/", {}, {}}, [&](const HttpResponse&) { seen.push_back(2); });
  // The exception passes through Poll to its caller, and the second callback does not run in that
  // call.
  EXPECT_THROW(http->Poll(), std::runtime_error);
  EXPECT_EQ(seen, (std::vector<int>{1}));
  // The request whose callback threw counts as delivered and is not repeated; the one behind it is
  // still pending.
  EXPECT_EQ(http->InFlight(), 1u);
  http->Poll();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST_F(CurlHttpTest, DestroyingTheClientWithRequestsInFlightIsSafe) {
  server.On("/slow", [this](Connection& conn, const ReceivedRequest&) {
    server.Pause(200ms);
    conn.Answer(200, "OK", "text/plain", "late");
  });
  bool called = false;
  for (int i = 0; i < 5; ++i) http->Send({"GET", server.Url("/slow"), {}, {}}, [&](const HttpResponse&) { called = true; });
  // Waits until the server holds all five requests, so the client is destroyed in the middle of
  // real transfers and not before they have started.
  PollUntil(*http, [&] { return server.ReceivedCount() == 5; }, kBound);
  http.reset();
  // Destruction drops the callbacks without running them. That matters to callers whose callbacks
  // capture objects which may be going away at the same time.
  EXPECT_FALSE(called);
}

}  // namespace
