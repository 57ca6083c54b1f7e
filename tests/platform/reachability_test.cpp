// The reachability checker: its verdict rules, its schedule and forced
// checks over a hand-answered transport, and real probes over loopback to
// the reference service and to staged servers.
#include "platform/reachability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "tests/support/staged_server.h"
#include "tests/service/manual_http.h"
#include "tests/support/reference_service.h"

using namespace platform;
using Status = platform::ReachabilityStatus;

namespace {

// --- Verdict rules -----------------------------------------------------------

TEST(ReachabilityJudgeTest, EachKindOfAnswerGetsItsVerdict) {
  // One answer and the verdict it must get. A status of 0 stands for a request that got no HTTP
  // answer, and what names the row when an expectation fails.
  struct Case {
    long status;
    std::string body;
    Status expected;
    const char* what;
  };
  // The status is weighed before the body. A 5xx is Error even with a good version in it, as the
  // 503 row shows, and a 201 with the right body is still a Mismatch. Only a 200 whose JSON object
  // holds a dotted version string is verified.
  const std::vector<Case> cases = {
      {200, R"({"version": "3.0.0"})", Status::NetVerified, "the service's answer"},
      {200, R"({"version": "3.1", "uptime": 12})", Status::NetVerified, "more keys beside a two-part version"},
      {200, R"({"version": "3.0.0-beta.2"})", Status::NetVerified, "a pre-release suffix"},
      {0, "", Status::Offline, "no answer at all"},
      {200, "<html><body>Sign in to the hotel Wi-Fi</body></html>", Status::Mismatch, "a captive portal page"},
      {200, "", Status::Mismatch, "an empty body"},
      {200, R"(["3.0.0"])", Status::Mismatch, "a JSON array"},
      {200, R"("3.0.0")", Status::Mismatch, "a bare JSON string"},
      {200, R"({"status": "ok"})", Status::Mismatch, "JSON without a version"},
      {200, R"({"version": 3})", Status::Mismatch, "a numeric version"},
      {200, R"({"version": "three"})", Status::Mismatch, "a version that is not dotted"},
      {200, R"({"version": "3"})", Status::Mismatch, "a single number"},
      {200, R"({"version": "3.0.0")", Status::Mismatch, "a cut JSON document"},
      {204, "", Status::Mismatch, "no content (a connectivity-check style answer)"},
      {302, "", Status::Mismatch, "a redirect that was not followed"},
      {404, R"({"message": "no such route"})", Status::Mismatch, "another server without the route"},
      {407, "", Status::Mismatch, "a proxy asking to sign in"},
      {201, R"({"version": "3.0.0"})", Status::Mismatch, "the right body with the wrong status"},
      {500, R"({"message": "database is down"})", Status::Error, "a failing service"},
      {503, R"({"version": "3.0.0"})", Status::Error, "unavailable, whatever the body"},
      {502, "<html>Bad Gateway</html>", Status::Error, "a gateway failure"},
  };
  for (const auto& c : cases) {
    HttpResponse r;
    r.status = c.status;
    r.body = c.body;
    // Only the row without an HTTP status carries an error text, as a failed connection would.
    if (c.status == 0) r.error = "Connection refused";
    std::string reason;
    EXPECT_EQ(Reachability::Judge(r, &reason), c.expected) << c.what;
    // A reason is required for every verdict, the verified one included.
    EXPECT_FALSE(reason.empty()) << c.what;
  }
}

// A version needs at least two numeric parts, so "1.2" passes and "3" does not. A suffix may
// follow after "-" or "+", but it can be neither empty nor contain a space: "2.0.1-beta" passes,
// "3.0.0-" and "3.0.0-be ta" fail.
TEST(ReachabilityJudgeTest, DottedVersionTexts) {
  const std::pair<const char*, bool> table[] = {
      {"3.0.0", true},   {"1.2", true},      {"10.20.30.40", true}, {"2.0.1-beta", true}, {"2.0.1+build.7", true},
      {"", false},       {"3", false},       {"3.", false},         {".3", false},        {"3..0", false},
      {"v3.0", false},   {"3.0.0-", false},  {"3.0 ", false},       {"3.0.0-be ta", false}, {"3.a", false},
  };
  // The quotes in the message make an empty text or a trailing space visible.
  for (auto [text, ok] : table) EXPECT_EQ(Reachability::IsDottedVersion(text), ok) << '"' << text << '"';
}

// --- Schedule over a hand-answered transport --------------------------------

constexpr const char* kVerified = R"({"version":"3.0.0"})";

// Runs the checker in virtual time over a transport that answers only when the test says so. The
// engine owns that transport and http merely points into it, so the pointer is good only until the
// engine is given another one.
class ReachabilityScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearRecent();
    auto manual = std::make_unique<svctest::ManualHttp>();
    // Taken before the move below, which leaves the unique pointer empty.
    http = manual.get();
    engine.SetHttp(std::move(manual));
  }
  Reachability& Install(float timeout = 10) {
    // The next check comes 5 s after a verified verdict and 2 s after any other. The last value is
    // how long a probe may wait for its answer.
    return Reachability::Install(engine, {"http://127.0.0.1:1/health", 5, 2, timeout});
  }
  // Moves virtual time on by 0.1 s; the times noted in the tests below are sums of these steps.
  void Frame() { engine.Step(0.1); }
  // Answers the latest request; the verdict lands on the next frame.
  void AnswerLatest(long status, const std::string& body) {
    // Calling back() on an empty list would be undefined. A failure here leaves only this helper,
    // and the test itself runs on.
    ASSERT_FALSE(http->sent().empty());
    http->Finish(http->sent().back().id, status, body);
  }
  size_t Sent() const { return http->sent().size(); }

  Engine engine{EngineOptions{"", true, 3}};
  svctest::ManualHttp* http = nullptr;
};

// Follows one check through its steps: Install only prepares it, the first frame sends the
// request, and the frame after the answer turns it into a verdict.
TEST_F(ReachabilityScheduleTest, PendingUntilTheFirstVerdictThenVerified) {
  Reachability& r = Install();
  EXPECT_EQ(r.status(), Status::PendingVerification);
  EXPECT_EQ(Sent(), 0u);  // nothing is sent inside Install
  Frame();
  ASSERT_EQ(Sent(), 1u);
  EXPECT_EQ(http->sent()[0].request.method, "GET");
  EXPECT_EQ(http->sent()[0].request.url, "http://127.0.0.1:1/health");
  EXPECT_TRUE(r.checking());
  EXPECT_EQ(r.status(), Status::PendingVerification);
  AnswerLatest(200, kVerified);
  Frame();
  EXPECT_EQ(r.status(), Status::NetVerified);
  EXPECT_FALSE(r.checking());
  EXPECT_EQ(Reachability::Current(), &r);
}

TEST_F(ReachabilityScheduleTest, ChecksAgainAfterFiveSecondsWhenVerifiedAndTwoOtherwise) {
  Reachability& r = Install();
  Frame();
  AnswerLatest(200, kVerified);
  Frame();  // verdict at t = 0.2
  ASSERT_EQ(r.status(), Status::NetVerified);
  // The verdict at 0.2 s plus the 5 s wait makes the next check due at 5.2 s, so the two advances
  // look just before and just after that moment.
  engine.Advance(4.7, 0.1);  // t = 4.9
  EXPECT_EQ(Sent(), 1u);
  engine.Advance(0.4, 0.1);  // t = 5.3, past the check due at 5.2
  ASSERT_EQ(Sent(), 2u);
  // The automatic check keeps the last verdict while it is under way.
  EXPECT_EQ(r.status(), Status::NetVerified);
  AnswerLatest(0, "");
  Frame();
  EXPECT_EQ(r.status(), Status::Offline);
  // The Offline verdict came at 5.4 s, so the short wait ends at 7.4 s. This advance stops at 7.2
  // s with nothing sent, and the next one reaches 7.5 s.
  engine.Advance(1.8, 0.1);
  EXPECT_EQ(Sent(), 2u);
  engine.Advance(0.3, 0.1);
  EXPECT_EQ(Sent(), 3u);
  EXPECT_EQ(r.status(), Status::Offline);  // still the last verdict while checking
}

// A forced check differs from an automatic one in two ways: it gives up the last verdict at once,
// and it replaces an automatic request already under way. A second forced call does not replace
// the first.
TEST_F(ReachabilityScheduleTest, ForcedCheckReportsPendingAndDropsTheAutomaticOneInFlight) {
  Reachability& r = Install();
  Frame();
  AnswerLatest(200, kVerified);
  Frame();
  engine.Advance(5.2, 0.1);  // the automatic check is in flight
  ASSERT_EQ(Sent(), 2u);
  // Remembered so that the cancelled list can be compared with exactly this request.
  const uint64_t automatic = http->sent().back().id;
  r.forceReverification();
  EXPECT_EQ(r.status(), Status::PendingVerification);
  EXPECT_EQ(Sent(), 2u);  // the new check goes out on the next frame
  // The cancel happens inside the forced call itself, as no frame has run since.
  EXPECT_EQ(http->cancelled(), std::vector<uint64_t>{automatic});
  Frame();
  ASSERT_EQ(Sent(), 3u);
  // Asking again while the forced check is out does not restart it.
  r.forceReverification();
  r.forceReverification();
  Frame();
  EXPECT_EQ(Sent(), 3u);
  EXPECT_EQ(r.status(), Status::PendingVerification);
  AnswerLatest(200, "<html>portal</html>");
  Frame();
  EXPECT_EQ(r.status(), Status::Mismatch);
}

TEST_F(ReachabilityScheduleTest, AProbeWithoutAnAnswerCountsAsOfflineAfterTheTimeOut) {
  Reachability& r = Install(3);
  Frame();  // sent at t = 0.1
  ASSERT_EQ(Sent(), 1u);
  // With a limit of 3 s the probe sent at 0.1 s runs out at 3.1 s. This advance stops at 2.9 s,
  // still pending, and the next one ends at 3.2 s.
  engine.Advance(2.8, 0.1);
  EXPECT_EQ(r.status(), Status::PendingVerification);
  engine.Advance(0.3, 0.1);
  EXPECT_EQ(r.status(), Status::Offline);
  // Giving up also cancels the request in the transport, so it does not stay open there.
  EXPECT_EQ(http->cancelled(), std::vector<uint64_t>{http->sent()[0].id});
  EXPECT_NE(r.lastReason().find("no answer within 3 s"), std::string::npos);
  // A late answer to the dropped probe changes nothing.
  http->Finish(http->sent()[0].id, 200, kVerified);
  Frame();
  EXPECT_EQ(r.status(), Status::Offline);
}

// A limit of 0 switches the time-out off. The 120 s waited here are many times both check
// intervals, so the single request also shows that no new check starts while one is still out.
TEST_F(ReachabilityScheduleTest, WithNoTimeOutAProbeMayWaitAsLongAsItTakes) {
  Reachability& r = Install(0);
  Frame();
  engine.Advance(120, 0.5);
  EXPECT_EQ(Sent(), 1u);
  EXPECT_EQ(r.status(), Status::PendingVerification);
  AnswerLatest(200, kVerified);
  Frame();
  EXPECT_EQ(r.status(), Status::NetVerified);
}

TEST_F(ReachabilityScheduleTest, InstallingAgainKeepsOneCheckerWithTheNewSettings) {
  Reachability& first = Install();
  Frame();
  AnswerLatest(200, kVerified);
  Frame();
  Reachability& second = Reachability::Install(engine, {"http://127.0.0.1:2/health", 5, 2, 10});
  // The checker is changed in place, so references from an earlier Install on this engine stay
  // usable.
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.settings().probeUrl, "http://127.0.0.1:2/health");
  EXPECT_EQ(second.status(), Status::NetVerified);  // until the new verdict
  // Under the old schedule the next check would be due at 5.2 s, yet this frame at 0.3 s already
  // sends one: new settings are tried without waiting.
  Frame();
  ASSERT_EQ(Sent(), 2u);
  EXPECT_EQ(http->sent()[1].request.url, "http://127.0.0.1:2/health");
}

// Five checks in a row end Offline, one first, three automatic and one forced, and leave a single
// log line. The forced one passes through PendingVerification, so that state must not count as a
// change, or the same verdict would be logged again.
TEST_F(ReachabilityScheduleTest, VerdictChangesAreLoggedOnceEach) {
  Reachability& r = Install();
  Frame();
  AnswerLatest(0, "");
  Frame();
  for (int i = 0; i < 3; ++i) {
    // Just past the 2 s wait after an Offline verdict, so a new request is out for AnswerLatest to
    // finish.
    engine.Advance(2.1, 0.1);
    AnswerLatest(0, "");
    Frame();
  }
  r.forceReverification();
  Frame();
  AnswerLatest(0, "");
  Frame();
  // SetUp emptied the recent log, so only lines from this test are counted.
  auto count = [](const std::string& fragment) {
    return std::count_if(Log::Recent().begin(), Log::Recent().end(),
                         [&](const LogEntry& e) { return e.text.find(fragment) != std::string::npos; });
  };
  EXPECT_EQ(count("Network check: Offline"), 1);
  engine.Advance(2.1, 0.1);
  AnswerLatest(200, kVerified);
  Frame();
  EXPECT_EQ(count("Network check: NetVerified"), 1);
}

TEST(ReachabilityNoTransportTest, NoTransportIsOfflineAndNoAddressIsAnError) {
  Log::SetEcho(false);
  Engine engine{EngineOptions{"", true, 1}};
  // This engine was never given a transport, so the first frame gives the verdict with nothing
  // sent.
  Reachability& r = Reachability::Install(engine, {"http://127.0.0.1:1/health"});
  engine.Step(0.1);
  EXPECT_EQ(r.status(), Status::Offline);
  // With a transport in place, the next verdict can no longer come from the lack of one.
  engine.SetHttp(std::make_unique<svctest::ManualHttp>());
  Reachability::Install(engine, {""});
  engine.Step(0.1);
  EXPECT_EQ(r.status(), Status::Error);
  EXPECT_EQ(r.lastReason(), "no probe address");
}

TEST(ReachabilityNoTransportTest, AReplacedTransportDoesNotLeaveTheCheckWaiting) {
  Log::SetEcho(false);
  Engine engine{EngineOptions{"", true, 1}};
  engine.SetHttp(std::make_unique<svctest::ManualHttp>());
  // The time-out is off on purpose: it would otherwise end the stuck check sooner or later and
  // hide that the new transport went unnoticed.
  Reachability& r = Reachability::Install(engine, {"http://127.0.0.1:1/health", 5, 2, 0});
  engine.Step(0.1);
  ASSERT_TRUE(r.checking());
  auto fresh = std::make_unique<svctest::ManualHttp>();
  // Points into the transport handed to the engine on the next line, which owns it from then on.
  svctest::ManualHttp* now = fresh.get();
  engine.SetHttp(std::move(fresh));  // the old one goes, with its open request
  engine.Step(0.1);
  // One frame is enough for the check to be sent again on the new transport, without a forced
  // call.
  ASSERT_EQ(now->sent().size(), 1u);
  now->Finish(now->sent()[0].id, 200, kVerified);
  engine.Step(0.1);
  EXPECT_EQ(r.status(), Status::NetVerified);
}

// --- Real probes over loopback ----------------------------------------------

class ReachabilityNetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    // Requests now travel through real sockets, so answers arrive in wall-clock time, however many
    // frames are stepped meanwhile.
    engine.SetHttp(MakeCurlHttp());
  }
  // No time-out: frames are stepped as fast as they go, so virtual time
  // runs far ahead of the wall clock while a real answer travels.
  Reachability& Install(const std::string& url, float timeout = 0) {
    // The 5 s and 2 s waits count in engine time, so they pass in about 300 and 120 frames, far
    // quicker than on the wall clock.
    return Reachability::Install(engine, {url, 5, 2, timeout});
  }
  // Steps frames until done() holds or the wall-clock bound runs out.
  bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(15)) {
    // The bound uses the steady clock because engine time says nothing about how long a real
    // answer may take.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The condition is tested before the first step, so one that already holds costs no frame.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine.Step(1.0 / 60);
    }
    return true;
  }
  // Takes the first status that is not pending, which may be an old verdict. A caller that expects
  // a fresh one must first call forceReverification or use a new checker. If the bound runs out it
  // returns PendingVerification, so the caller's own comparison fails too.
  Status Verdict(Reachability& r) {
    EXPECT_TRUE(StepUntil([&] { return r.status() != Status::PendingVerification; })) << "no verdict";
    return r.status();
  }

  Engine engine{EngineOptions{"", true, 5}};
};

TEST_F(ReachabilityNetTest, TheReferenceServiceIsVerified) {
  if (testsupport::ReferenceService::BinaryPath().empty()) GTEST_SKIP() << "marblemoor-service is not built";
  testsupport::ReferenceService service;
  ASSERT_TRUE(service.Start()) << service.error();
  Reachability& r = Install(service.root() + "/health");
  EXPECT_EQ(Verdict(r), Status::NetVerified) << r.lastReason();
  // The version the service answered with is repeated in the reason.
  EXPECT_NE(r.lastReason().find("3.0.0"), std::string::npos) << r.lastReason();
  // The service going away is seen at the next check.
  service.Stop();
  // Waits for Offline by name, since Verdict would return at once with the NetVerified still
  // standing from the check before.
  EXPECT_TRUE(StepUntil([&] { return r.status() == Status::Offline; })) << r.lastReason();
}

// One checker is pointed at each address in turn, covering failures that only a real connection
// can produce as well as wrong answers.
TEST_F(ReachabilityNetTest, StagedAnswersOverLoopback) {
  testsupport::StagedServer server;
  server.On("/html/health", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    c.Answer(200, "OK", "text/html", "<!doctype html><html><body><form>Accept the terms</form></body></html>");
  });
  // A captive portal: every address is redirected to its sign-in page.
  server.On("/portal/health", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    // The verdict is the same whether or not the redirect is followed: a bare 302 and the HTML
    // sign-in page are both judged a Mismatch.
    c.Write("HTTP/1.1 302 Found\r\nLocation: /portal/login\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  server.On("/portal/login", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    c.Answer(200, "OK", "text/html", "<html><body>Welcome! Please sign in.</body></html>");
  });
  server.On("/json/health", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    c.Answer(200, "OK", "application/json", R"({"ok": true})");
  });
  server.On("/broken/health", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    c.Answer(500, "Internal Server Error", "application/json", R"({"message": "database is down"})");
  });
  // The connection breaks before any status arrives, so this counts as Offline, unlike the 500
  // above, where a server did answer.
  server.On("/reset/health", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) { c.Reset(); });
  server.On("/good/health", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    c.Answer(200, "OK", "application/json", kVerified);
  });
  // Nothing should be listening on this port, so the connection itself is refused and no HTTP
  // answer exists to judge.
  const std::string refused = "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/health";
  const std::vector<std::pair<std::string, Status>> cases = {
      {server.Root() + "/html/health", Status::Mismatch},
      {server.Root() + "/portal/health", Status::Mismatch},
      {server.Root() + "/json/health", Status::Mismatch},
      {server.Root() + "/elsewhere/health", Status::Mismatch},  // the server's JSON 404
      {server.Root() + "/broken/health", Status::Error},
      {server.Root() + "/reset/health", Status::Offline},
      {refused, Status::Offline},
      {server.Root() + "/good/health", Status::NetVerified},
  };
  for (const auto& [url, expected] : cases) {
    // The fixture has one engine, so each Install here returns the same checker with a new
    // address.
    Reachability& r = Install(url);
    r.forceReverification();  // so the last case's verdict is not read as this one's
    EXPECT_EQ(Verdict(r), expected) << url << ": " << r.lastReason();
  }
  // Looks at the probe as it arrived at the server, to check the method and header really sent.
  const auto received = server.Received();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0].method, "GET");
  // Header gives a pointer, so it is checked before the next line reads through it.
  ASSERT_NE(received[0].Header("Accept"), nullptr);
  EXPECT_EQ(*received[0].Header("Accept"), "application/json");
}

// The 2 s limit is engine time, so about 120 quick frames reach it while the server still holds
// the connection. The allowed 0.1 s is six frames, room for the one that sends the probe and the
// one that notices the time-out.
TEST_F(ReachabilityNetTest, AServerThatNeverAnswersTimesOutAsOffline) {
  testsupport::StagedServer server;
  server.On("/health", [&server](testsupport::Connection&, const testsupport::ReceivedRequest&) {
    server.Pause(std::chrono::seconds(30));  // holds the connection until the server stops
  });
  Reachability& r = Install(server.Root() + "/health", 2);
  const double start = engine.time();
  EXPECT_EQ(Verdict(r), Status::Offline);
  EXPECT_NEAR(engine.time() - start, 2.0, 0.1);
  EXPECT_NE(r.lastReason().find("no answer within 2 s"), std::string::npos);
}

// No forced call is made, so the change can only be seen by the checker's own schedule, due 2 s of
// engine time after the Mismatch.
TEST_F(ReachabilityNetTest, ThePortalGoingAwayIsNoticedByTheNextAutomaticCheck) {
  testsupport::StagedServer server;
  server.On("/health", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    c.Answer(200, "OK", "text/html", "<html>portal</html>");
  });
  Reachability& r = Install(server.Root() + "/health");
  ASSERT_EQ(Verdict(r), Status::Mismatch);
  // Registering the same path again replaces its handler while the server keeps running, so the
  // address stays the same for the checker.
  server.On("/health", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    c.Answer(200, "OK", "application/json", kVerified);
  });
  EXPECT_TRUE(StepUntil([&] { return r.status() == Status::NetVerified; })) << r.lastReason();
  // Confirms that the new verdict came from a further probe and not from the first one.
  EXPECT_GE(r.checksStarted(), 2u);
}

}  // namespace
