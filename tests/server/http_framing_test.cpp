// How the service frames requests on a connection: every ambiguous or
// malformed message is refused with one answer and the connection closes,
// so no bytes of one request are ever read as another.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "raw_http.h"
#include "tests/support/service_process.h"
#include "tests/support/temp_dir.h"

using servertest::RawRequest;
using testsupport::ServiceProcess;
using testsupport::TempDir;

namespace {

// A request that must never be answered: its answer would carry this text.
const std::string kSmuggled = "GET /mm/version HTTP/1.1\r\nHost: x\r\n\r\n";
// Put after a message that should be accepted. Its 404 shows that the connection was still in step
// after that message, and its Connection: close lets the service end the connection, which the
// tests check.
const std::string kLast = "GET /nope HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

// Appends the text once per round, so a count of zero or below gives an empty string.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// One service process serves the whole suite, because starting it per test would be slow. The
// tests share its port and open their own connections, so no connection state passes from one to
// the next.
class HttpFraming : public ::testing::Test {
 protected:
  // The order matters: the sound file is written first, so the content folder exists when the
  // service is pointed at it. Port 0 lets the system pick a free port, and WaitListening reports
  // which one it was.
  static void SetUpTestSuite() {
    dir = new TempDir;
    dir->Write("content/audio/cat.wav", "RIFF cat");
    service = new ServiceProcess({"--port", "0", "--data-dir", (*dir / "data").string(), "--content",
                                  (*dir / "content").string()});
    port = service->WaitListening();
  }
  // The service goes before the folder, because the running process was started with paths inside
  // it.
  static void TearDownTestSuite() {
    delete service;
    delete dir;
  }
  // Checked before each test, since a service that failed to start would otherwise show up as a
  // row of confusing connection errors. A fatal failure here skips the test body, and the message
  // carries what the service wrote to stderr.
  void SetUp() override { ASSERT_GT(port, 0) << service->Stderr(); }

  // Static because the suite setup runs without a fixture object, and each test gets a fresh one.
  static TempDir* dir;
  static ServiceProcess* service;
  static int port;
};

TempDir* HttpFraming::dir = nullptr;
ServiceProcess* HttpFraming::service = nullptr;
int HttpFraming::port = 0;

// Accepted messages are followed by kLast and expect its 404 as a further status. Most refused
// ones are followed by kSmuggled and expect a single status, so an extra answer means that
// leftover bytes were read as a request.
TEST_F(HttpFraming, EachMessageIsFramedOnceAndEveryAmbiguityIsRefusedAndCloses) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> statuses;  // every answer on the connection, in order
  };
  // Ends the head and makes the smuggled request its body. The length is computed from the string,
  // 37 bytes here, so a service that ignores bodies on GET would find a complete request waiting.
  const std::string body43 = "Content-Length: " + std::to_string(kSmuggled.size()) + "\r\n\r\n" + kSmuggled;
  // Size limits are tried just past the edge where that is cheap: 1048577 is 1 MiB plus one, and
  // the chunk size 100001 is the same number in hex. The header count case sends 101 lines, Host
  // and 100 others.
  const std::vector<Case> cases = {
      // Bodies on GET and HEAD are read as bodies, not as the next request.
      {"GET with a body", "GET /health HTTP/1.1\r\nHost: x\r\n" + body43 + kLast, {200, 404}},
      {"HEAD with a body", "HEAD /health HTTP/1.1\r\nHost: x\r\n" + body43 + kLast, {200, 404}},
      {"two differing lengths",
       "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: " + std::to_string(kSmuggled.size()) +
           "\r\n\r\n" + kSmuggled,
       {400}},
      {"length list that differs", "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 0, 5\r\n\r\nhello" + kSmuggled,
       {400}},
      {"equal lengths twice", "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n{}" + kLast,
       {404, 404}},
      {"length then chunked",
       "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + kSmuggled,
       {400}},
      {"chunked then length",
       "POST /x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n" + kSmuggled,
       {400}},
      {"chunked twice",
       "POST /x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
           kSmuggled,
       {400}},
      {"a coding that is not chunked", "POST /x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n" + kSmuggled,
       {400}},
      {"signed length", "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: +5\r\n\r\nhello" + kSmuggled, {400}},
      {"space before the colon", "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length : 5\r\n\r\nhello" + kSmuggled, {400}},
      {"length that is not a number", "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 5x\r\n\r\nhello" + kSmuggled,
       {400}},
      {"chunked body framed right",
       "POST /x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n" + kLast, {404, 404}},
      {"bad chunk size", "POST /x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n" + kSmuggled,
       {400}},
      {"bare line feeds", "GET /health HTTP/1.1\nHost: x\n\n" + kSmuggled, {400}},
      // An old-style folded line is joined to the one before, as the
      // standard allows; it cannot hide a request.
      {"folded header line", "GET /health HTTP/1.1\r\nHost: x\r\nX-A: a\r\n folded\r\n\r\n" + kLast, {200, 404}},
      {"NUL in a value", std::string("GET /health HTTP/1.1\r\nHost: x\r\nX-A: a\0b\r\n\r\n", 42) + kSmuggled, {400}},
      {"no Host", "GET /health HTTP/1.1\r\n\r\n" + kSmuggled, {400}},
      {"two Hosts", "GET /health HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n" + kSmuggled, {400}},
      {"HTTP/1.0 without Host closes after", "GET /health HTTP/1.0\r\n\r\n" + kSmuggled, {200}},
      {"unknown version", "GET /health HTTP/2.0\r\nHost: x\r\n\r\n" + kSmuggled, {400}},
      {"version 1.2", "GET /health HTTP/1.2\r\nHost: x\r\n\r\n" + kSmuggled, {400}},
      {"garbage request line", "NONSENSE\r\n\r\n" + kSmuggled, {400}},
      {"bytes after a too long target",
       "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n" + kSmuggled, {414}},
      {"too many header lines", "GET /health HTTP/1.1\r\nHost: x\r\n" + Repeat("X-A: b\r\n", 100) + "\r\n" + kSmuggled,
       {431}},
      {"head over 64 KB", "GET /health HTTP/1.1\r\nHost: x\r\nX-A: " + std::string(70000, 'b') + "\r\n\r\n" + kSmuggled,
       {431}},
      {"announced body over 1 MiB", "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 1048577\r\n\r\n" + kSmuggled,
       {413}},
      {"chunked body over 1 MiB",
       "POST /x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n100001\r\n" + std::string(0x100001, 'a') +
           "\r\n0\r\n\r\n" + kSmuggled,
       {413}},
      {"expecting 100-continue",
       "POST /x HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n{}" + kLast, {100, 404, 404}},
      {"an expectation not understood", "POST /x HTTP/1.1\r\nHost: x\r\nExpect: tea\r\nContent-Length: 2\r\n\r\n{}",
       {417}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = RawRequest(port, c.bytes);
    // Comparing the whole list catches a missing answer, an extra one and a wrong order alike. The
    // dump is cut at 600 characters to keep failures readable.
    EXPECT_EQ(answer.Statuses(), c.statuses) << answer.all.substr(0, 600);
    EXPECT_TRUE(answer.closedByServer);
    // Looks for text from the smuggled request's own answer, so it does not depend on how the
    // statuses were counted.
    EXPECT_EQ(answer.all.find("schemaVersion"), std::string::npos) << "the smuggled request was answered";
    // A lone status of 400 or above marks a refusal. Pairs such as 404, 404 are accepted messages
    // to unknown routes, and the HTTP/1.0 case ends with a lone 200.
    if (c.statuses.size() == 1 && c.statuses.front() >= 400) {  // refused
      const size_t body = answer.all.find("\r\n\r\n");
      // Fatal, because the next line adds 4 to the position: with npos that wraps round to 3 and
      // would parse part of the status line.
      ASSERT_NE(body, std::string::npos);
      // The false turns off exceptions, so a body that is not JSON gives a discarded value. That
      // is not an object, and the check below fails with the answer printed instead of throwing.
      const auto message = nlohmann::json::parse(answer.all.substr(body + 4), nullptr, false);
      EXPECT_TRUE(message.is_object() && message["message"].is_string()) << answer.all;
      EXPECT_NE(answer.head.find("Connection: close"), std::string::npos) << answer.head;
    }
  }
}

TEST_F(HttpFraming, SplitWritesAndPipelinedRequestsAreAnsweredInTurn) {
  // One request per byte burst is the same as all at once.
  std::string three = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n"
                      "GET /audio/cat.wav HTTP/1.1\r\nHost: x\r\n\r\n"
                      "HEAD /audio/cat.wav HTTP/1.1\r\nHost: x\r\n\r\n" + kLast;
  const auto answer = RawRequest(port, three);
  // Four requests go out in one string, so four answers must come back in the order sent. The last
  // request asks for the close that is checked below.
  EXPECT_EQ(answer.Statuses(), (std::vector<int>{200, 200, 200, 404}));
  EXPECT_NE(answer.all.find("RIFF cat"), std::string::npos);
  EXPECT_TRUE(answer.closedByServer);
}

}  // namespace
