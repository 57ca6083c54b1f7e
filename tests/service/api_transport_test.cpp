// The transport over the real HTTP backend against a loopback server that
// stages the answers and failures a service can give.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "api_fixture.h"
#include "tests/support/staged_server.h"
#include "service/api.h"

using namespace std::chrono_literals;
using namespace Lumora::API;
using nlohmann::json;
using nlohmann::ordered_json;
using svctest::Answer;
using testsupport::Connection;
using testsupport::ReceivedRequest;

namespace {

// The server is a member, so it exists before SetUp asks for its root and is destroyed only after
// TearDown has run.
class ApiTransportTest : public svctest::ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    Boot(server.Root(), platform::MakeCurlHttp());
  }
  std::string Url(const std::string& route) const { return server.Root() + route; }

  testsupport::StagedServer server;
};

TEST_F(ApiTransportTest, EveryKindOfAnswerReachesTheCallbackByTheRules) {
  // One staged answer and the body the callback must get for it. JSON that parses is passed on as
  // it is, whatever the status. An empty, plain text, HTML or cut-off body arrives as an object
  // holding the raw text under "msg", and so does an empty JSON list, which becomes {"msg":"[]"}.
  struct Case {
    std::string route;
    int status;
    const char* reason;
    const char* contentType;
    std::string body;
    json expected;
  };
  const std::vector<Case> cases = {
      {"/no-content", 204, "No Content", "", "", {{"msg", ""}}},
      {"/empty-list", 200, "OK", "application/json", "[]", {{"msg", "[]"}}},
      {"/groups", 200, "OK", "application/json", R"([{"_id":"g1"},{"_id":"g2"}])",
       json::array({{{"_id", "g1"}}, {{"_id", "g2"}}})},
      {"/text", 200, "OK", "text/plain", "Player not found", {{"msg", "Player not found"}}},
      {"/html", 502, "Bad Gateway", "text/html", "<html><body><h1>502 Bad Gateway</h1></body></html>",
       {{"msg", "<html><body><h1>502 Bad Gateway</h1></body></html>"}}},
      {"/teapot", 418, "I'm a teapot", "text/plain", "short and stout", {{"msg", "short and stout"}}},
      {"/error", 500, "Internal Server Error", "application/json", R"({"message":"database is down"})",
       {{"message", "database is down"}}},
      {"/cut", 200, "OK", "application/json", R"({"worlds":[{"_id":)", {{"msg", R"({"worlds":[{"_id":)"}}},
      {"/created", 201, "Created", "application/json", R"({"_id":"new"})", {{"_id", "new"}}},
  };
  // Each handler keeps its own copy of the case, so it does not refer back to the table when a
  // request comes in.
  for (const auto& c : cases)
    server.On(c.route, [c](Connection& conn, const ReceivedRequest&) {
      conn.Answer(c.status, c.reason, c.contentType, c.body);
    });
  // Sized before the first send, because each callback fills its own element later; growing the
  // outer vector in between would move the elements.
  std::vector<std::vector<Answer>> answers(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) API::send(Url(cases[i].route), HttpMethod::GET, {}, Into(answers[i]));
  ASSERT_TRUE(StepUntil([&] {
    return std::all_of(answers.begin(), answers.end(), [](auto& a) { return !a.empty(); });
  }));
  for (size_t i = 0; i < cases.size(); ++i) {
    // One slot per request shows both that no callback ran twice and that no answer landed in
    // another request's slot.
    ASSERT_EQ(answers[i].size(), 1u) << cases[i].route;
    EXPECT_EQ(StatusNumber(answers[i][0].status), cases[i].status) << cases[i].route;
    EXPECT_EQ(answers[i][0].body, cases[i].expected) << cases[i].route;
  }
}

TEST_F(ApiTransportTest, TheServerReceivesVerbRouteHeadersAndBodyUnchanged) {
  server.On("/user/authenticate", [](Connection& conn, const ReceivedRequest&) {
    conn.Answer(200, "OK", "application/json", R"({"token":"fresh"})");
  });
  server.On("/group", [](Connection& conn, const ReceivedRequest&) { conn.Answer(200, "OK", "application/json", "{}"); });
  HeaderMap headers;
  APIUtils::addJsonHeader(headers);
  // The token is stored before any request goes out, but only the POST below is given headers
  // filled by addAuthHeader. The GET and PUT show that send adds no token by itself.
  APIUtils::setCurrentAuthToken("bare-token-value");
  APIUtils::addAuthHeader(headers);
  std::vector<Answer> a, b, c;
  // An ordered_json body keeps its keys in the order written here, which lets the check below
  // compare the received text byte for byte, including the two UTF-8 bytes of the accented letter.
  API::send(Url("/user/authenticate"), HttpMethod::POST, headers,
            ordered_json{{"username", "Ana"}, {"password", "x"}, {"name", "\xC3\x89lodie"}}, Into(a));
  API::send(Url("/group?groupCode=K7Q2"), HttpMethod::GET, {{"Content-Type", "application/json"}}, Into(b));
  API::send(Url("/group"), HttpMethod::PUT, {}, ordered_json::array({1, 2}), Into(c));
  ASSERT_TRUE(StepUntil([&] { return !a.empty() && !b.empty() && !c.empty(); }));
  EXPECT_EQ(APIUtils::retrieveToken(a[0].body), "fresh");

  auto received = server.Received();
  ASSERT_EQ(received.size(), 3u);
  // The three requests are in flight together, so they may arrive in any order. Sorting by verb
  // gives each a fixed index.
  std::sort(received.begin(), received.end(), [](auto& x, auto& y) { return x.method < y.method; });  // GET POST PUT
  const ReceivedRequest& get = received[0];
  EXPECT_EQ(get.method, "GET");
  EXPECT_EQ(get.target, "/group?groupCode=K7Q2");
  // Passes when no body was announced and also when one was announced with zero length.
  EXPECT_FALSE(get.hasBody && !get.body.empty());
  // The GET was sent with a Content-Type header only, so the stored token must not appear.
  EXPECT_EQ(get.Header("Authorization"), nullptr);
  const ReceivedRequest& post = received[1];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.target, "/user/authenticate");
  ASSERT_NE(post.Header("Authorization"), nullptr);
  // The token travels bare, with no scheme word in front of it.
  EXPECT_EQ(*post.Header("Authorization"), "bare-token-value");
  ASSERT_NE(post.Header("Content-Type"), nullptr);
  EXPECT_EQ(*post.Header("Content-Type"), "application/json");
  EXPECT_EQ(post.body, "{\"username\":\"Ana\",\"password\":\"x\",\"name\":\"\xC3\x89lodie\"}");
  const ReceivedRequest& put = received[2];
  EXPECT_EQ(put.method, "PUT");
  // A top-level array is a valid body too, and it is written without spaces.
  EXPECT_EQ(put.body, "[1,2]");
}

TEST_F(ApiTransportTest, ARequestWithNoAnswerEndsAsStatusZeroOnALaterFrame) {
  // The head promises 400 bytes, but only 17 follow before the connection is reset. The client has
  // seen a 200 by then, yet the request must still end as status 0, with the partial body dropped.
  server.On("/reset", [](Connection& conn, const ReceivedRequest&) {
    conn.Write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n{\"items\":[{\"_id\":");
    conn.Reset();
  });
  server.On("/hang-up", [](Connection&, const ReceivedRequest&) {});  // closes without a byte
  // A port nobody listens on, so the connection itself is refused.
  const std::string refused = "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/health";
  struct Case {
    const char* name;
    std::string url;
    HeaderMap headers;
  };
  // The cases fail at different points: while connecting, in the middle of a body, before the
  // first byte, or on input that cannot form a request. The caller must see the same result for
  // all of them.
  const std::vector<Case> cases = {
      {"refused", refused, {}},
      {"reset mid-body", Url("/reset"), {}},
      {"closed without an answer", Url("/hang-up"), {}},
      {"not a URL", "::not a url::", {}},
      {"empty URL", "", {}},
      {"header with a line break", Url("/health"), {{"Authorization", "a\r\nX-Injected: 1"}}},
  };
  std::vector<std::vector<Answer>> answers(cases.size());
  // Read before the first send. An answer must carry a higher frame number, so even a request that
  // could be rejected at once has to wait for a later Step.
  const uint64_t sentIn = engine->frameCount();
  for (size_t i = 0; i < cases.size(); ++i) {
    API::send(cases[i].url, HttpMethod::GET, cases[i].headers, Into(answers[i]));
    // Checked straight after send returns: callers may rely on their callback not running while
    // they are still inside the call.
    EXPECT_TRUE(answers[i].empty()) << cases[i].name << ": called inside send";
  }
  ASSERT_TRUE(StepUntil([&] {
    return std::all_of(answers.begin(), answers.end(), [](auto& a) { return !a.empty(); });
  }));
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_EQ(answers[i].size(), 1u) << cases[i].name;
    EXPECT_EQ(StatusNumber(answers[i][0].status), 0) << cases[i].name;
    EXPECT_EQ(answers[i][0].body, (json{{"msg", ""}})) << cases[i].name;
    EXPECT_GT(answers[i][0].frame, sentIn) << cases[i].name;
  }
  // The value with the line break would become a second header line if it were written out as
  // given, so whatever did reach the server is searched for that line.
  for (const auto& r : server.Received()) EXPECT_EQ(r.Header("X-Injected"), nullptr);
}

TEST_F(ApiTransportTest, TwoRequestsAnsweredOutOfOrderEachGetTheirOwnAnswer) {
  // The slow answer is written only once the client has taken in the fast
  // one, so the arrival order is certain even on a busy machine.
  server.On("/slow", [this](Connection& conn, const ReceivedRequest&) {
    // This handler blocks while the other request is answered, so the server has to serve the two
    // connections side by side. The 10 s limit keeps a lost signal from blocking it forever.
    server.WaitFor("fast received", 10s);
    conn.Answer(200, "OK", "application/json", R"({"who":"slow"})");
  });
  server.On("/fast", [](Connection& conn, const ReceivedRequest&) {
    conn.Answer(200, "OK", "application/json", R"({"who":"fast"})");
  });
  std::vector<std::string> order;
  // Both requests share this callback, so the order of the vector is the order in which the
  // answers were delivered, and the body tells which one each was.
  auto record = [this, &order](HttpStatusCode status, json body) {
    EXPECT_EQ(status, HttpStatusCode::OK);
    order.push_back(body.value("who", "?"));
    // Signalled only after the fast answer has been recorded. Signalling earlier would let the
    // slow one compete with it.
    if (order.back() == "fast") server.Signal("fast received");
  };
  API::send(Url("/slow"), HttpMethod::GET, {}, record);
  API::send(Url("/fast"), HttpMethod::GET, {}, record);
  ASSERT_TRUE(StepUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

TEST_F(ApiTransportTest, NoRequestHoldsUpAFrameWhileTheServiceIsSlow) {
  // Written by the server's handler while this thread steps frames, hence atomic. It is set before
  // the answer is written, so a callback caused by that answer finds it true.
  std::atomic<bool> answered{false};
  server.On("/slow", [this, &answered](Connection& conn, const ReceivedRequest&) {
    server.Pause(2s);
    answered = true;
    conn.Answer(200, "OK", "application/json", R"({"version":"3.0.0"})");
  });
  std::vector<Answer> answers;
  bool calledEarly = false;
  API::send(Url("/slow"), HttpMethod::GET, {}, [&](HttpStatusCode status, json body) {
    if (!answered) calledEarly = true;
    answers.push_back({status, std::move(body), engine->frameCount()});
  });
  const uint64_t firstFrame = engine->frameCount();
  std::chrono::nanoseconds longest{0};
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  // Steps by hand instead of through StepUntil so that each Step can be timed. The 15 s deadline
  // leaves ample room for the 2 s pause and ends the loop if no answer comes.
  while (answers.empty() && std::chrono::steady_clock::now() < deadline) {
    const auto before = std::chrono::steady_clock::now();
    // The argument is the game time the frame advances by; the measurement around it uses the real
    // clock.
    engine->Step(1.0 / 60);
    longest = std::max<std::chrono::nanoseconds>(longest, std::chrono::steady_clock::now() - before);
  }
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(calledEarly);
  EXPECT_EQ(answers[0].body, (json{{"version", "3.0.0"}}));
  const uint64_t frames = engine->frameCount() - firstFrame;
  // If a frame waited for the transfer, the whole pause would fit in one or two frames. More than
  // 50 frames in about 2 s means an average below 40 ms each.
  EXPECT_GT(frames, 50u);
  const double longestMs = std::chrono::duration<double, std::milli>(longest).count();
  std::cout << "[ measure  ] " << frames << " frames stepped while waiting 2 s; longest frame " << longestMs
            << " ms\n";
  // The figures are recorded without a limit on the longest frame, so a busy machine does not fail
  // the test. The value is stored in whole microseconds: 1.5 ms becomes 1500.
  RecordProperty("frames_while_waiting", static_cast<int>(frames));
  RecordProperty("longest_frame_us", static_cast<int>(longestMs * 1000));
}

TEST_F(ApiTransportTest, TokensPasswordsAndBodiesNeverReachTheLog) {
  // All four values contain the word SECRET, so one search for it in each log line covers the
  // tokens and the passwords alike.
  const std::string playToken = "tok-SECRET-play-41d2";
  const std::string parentToken = "tok-SECRET-parent-93aa";
  const std::string password = "pw-SECRET-hunter2";
  const std::string issued = "tok-SECRET-issued-77";
  server.On("/user/authenticate", [&](Connection& conn, const ReceivedRequest&) {
    conn.Answer(200, "OK", "application/json", "{\"token\":\"" + issued + "\"}");
  });
  // Sends the token back inside an error text, which puts it in the answer as well as in the
  // request. The header is dereferenced without a check, so the request to this route must carry
  // Authorization.
  server.On("/user/update/self", [&](Connection& conn, const ReceivedRequest& r) {
    conn.Answer(401, "Unauthorized", "text/plain", "bad token " + *r.Header("Authorization"));
  });
  server.On("/group/g1/login", [&](Connection& conn, const ReceivedRequest& r) {
    conn.Answer(400, "Bad Request", "application/json", "{\"message\":\"echo " + r.body);  // cut off: does not parse
  });
  server.On("/reset", [](Connection& conn, const ReceivedRequest&) {
    // Announces 99 bytes and sends one, so this request fails after its credentials have already
    // gone out.
    conn.Write("HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n{");
    conn.Reset();
  });
  const std::string refused = "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort());

  APIUtils::setCurrentAuthToken(playToken);
  APIUtils::setParentAuthToken(parentToken);
  HeaderMap play, parent;
  APIUtils::addJsonHeader(play);
  APIUtils::addAuthHeader(play);
  APIUtils::addJsonHeader(parent);
  APIUtils::addAuthHeader(parent, true);
  const ordered_json credentials = {{"username", "parent@example.org"}, {"password", password}};

  int done = 0;
  auto count = [&done](HttpStatusCode, json) { ++done; };
  // Stores the issued token while other requests may still be out. They are not affected, because
  // the header maps were filled with the old token beforehand.
  API::send(Url("/user/authenticate"), HttpMethod::POST, play, credentials, [&](HttpStatusCode, json body) {
    APIUtils::setCurrentAuthToken(APIUtils::retrieveToken(body));
    ++done;
  });
  API::send(Url("/user/update/self"), HttpMethod::PUT, parent, ordered_json{{"startingWorld", 2}}, count);
  API::send(Url("/group/g1/login"), HttpMethod::POST, play, ordered_json{{"password", password}}, count);
  API::send(Url("/reset"), HttpMethod::POST, play, credentials, count);
  API::send(refused + "/user/authenticate", HttpMethod::POST, play, credentials, count);
  // Here the secret is part of the URL, in the query string, and the connection is refused, so the
  // failure message has to leave it out.
  API::send(refused + "/user?token=" + playToken, HttpMethod::GET, play, count);
  // The same for a password in the user part of the URL, in front of the host.
  API::send("http://parent:" + password + "@127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/user",
            HttpMethod::GET, parent, count);
  // Seven sends: the sign-in with its own callback and six that share count. The log is scanned
  // only after the last has ended, so no late message is missed.
  ASSERT_TRUE(StepUntil([&] { return done == 7; }));
  EXPECT_EQ(APIUtils::getCurrentAuthToken(), issued);

  ASSERT_FALSE(logLines.empty());  // the failures above were logged, so the scan saw real lines
  for (const auto& line : logLines) EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
  // Leaving secrets out must not make the message useless: the verb and the start of the address
  // are still there.
  EXPECT_TRUE(LogMentions("No answer from the service for POST http://127.0.0.1:"));
}

}  // namespace
