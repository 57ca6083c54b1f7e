// The routes of a running marblemoor-service, seen over HTTP.
#include <signal.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "raw_http.h"
#include "server/schema.h"
#include "tests/support/http_client.h"
#include "tests/support/service_process.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;
using nlohmann::json;
using servertest::RawGet;
using servertest::RawRequest;
using testsupport::HttpClient;
using testsupport::ServiceProcess;
using testsupport::TempDir;

namespace {

// The length 16 is given because the header holds zero bytes: a string built from the bare literal
// would end at the first of them, after 5 bytes. Four bytes each of RIFF, size, WAVE and "fmt "
// make 16.
const std::string kWav = std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + "cat sound";
// Counted by hand for the same reason: 8 signature bytes, 4 length bytes and IHDR make 16, and the
// first zero byte comes right after the signature.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "cat picture";
// The content of each file that must not be served, so one search of an answer's body shows a leak
// whichever of them was reached.
const std::string kSecret = "TOP-SECRET-OUTSIDE-CONTENT";

// One service process and one content tree serve the whole suite. Tests therefore share the port
// and the log: what an earlier test asked for is still in the stderr text that a later one reads.
class ServiceRoutes : public ::testing::Test {
 protected:
  // Runs once, before the first test, and lays out the content before the service starts. The
  // secrets lie one level above the audio and sprites folders (in content) and two levels above
  // (beside content), so that short and long climbs both have something to hit.
  static void SetUpTestSuite() {
    dir = new TempDir;
    dir->Write("content/audio/cat.wav", kWav);
    dir->Write("content/audio/sub/dog.wav", "dog sound");
    dir->Write("content/sprites/cat.png", kPng);
    dir->Write("content/sprites/not-a-picture.txt", "text");
    dir->Write("content/secret.wav", kSecret);
    dir->Write("content/secret.png", kSecret);
    dir->Write("secret.wav", kSecret);
    // A folder with the name of a sound: the extension alone must not make it servable.
    std::filesystem::create_directories(*dir / "content/audio/folder.wav");
    std::filesystem::create_symlink(*dir / "secret.wav", *dir / "content/audio/leak.wav");
    // A relative link target counts from the folder of the link, so from content/audio two steps
    // up lead to the secret beside content.
    std::filesystem::create_symlink("../../secret.wav", *dir / "content/audio/relative-leak.wav");
    std::filesystem::create_symlink(*dir / "content/audio/cat.wav", *dir / "content/audio/alias.wav");
    // A link named like a picture that leads to the parent folder, not to a file.
    std::filesystem::create_symlink(*dir / "content", *dir / "content/sprites/up.png");
    // Waits of an hour: a test that gets its answer at all was not held
    // by one of them.
    service = new ServiceProcess({"--port", "0", "--data-dir", (*dir / "data").string(), "--content",
                                  (*dir / "content").string(), "--head-timeout-ms", "3600000",
                                  "--body-timeout-ms", "3600000", "--idle-timeout-ms", "3600000"});
    port = service->WaitListening();
  }
  static void TearDownTestSuite() {
    // The process goes first, while the folders it was started on still exist.
    delete service;
    delete dir;
  }
  // A fatal failure here keeps the test body from running, so a service that did not come up fails
  // each test with its own stderr instead of with connection errors.
  void SetUp() override { ASSERT_GT(port, 0) << service->Stderr(); }

  HttpClient Client() { return HttpClient(port); }

  static TempDir* dir;
  static ServiceProcess* service;
  static int port;
};

TempDir* ServiceRoutes::dir = nullptr;
ServiceProcess* ServiceRoutes::service = nullptr;
int ServiceRoutes::port = 0;

TEST_F(ServiceRoutes, HealthAnswersTheVersion) {
  auto res = Client().Get("/health");
  ASSERT_TRUE(res);
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.Header("Content-Type"), "application/json");
  // Whole objects are compared, so an additional field fails the test too.
  EXPECT_EQ(json::parse(res.body), json({{"version", "3.0.0"}}));
}

TEST_F(ServiceRoutes, VersionAnswersTheVersionObject) {
  auto res = Client().Get("/mm/version");
  ASSERT_TRUE(res);
  EXPECT_EQ(res.status, 200);
  json body = json::parse(res.body);
  EXPECT_EQ(body["name"], "marblemoor-service");
  EXPECT_EQ(body["version"], "3.0.0");
  EXPECT_EQ(body["major"], 3);
  EXPECT_EQ(body["minor"], 0);
  EXPECT_EQ(body["patch"], 0);
  // Migration versions count up from 1 without gaps, so the number of migrations is also the
  // latest version.
  EXPECT_EQ(body["schemaVersion"], server::SchemaMigrations().size());
}

TEST_F(ServiceRoutes, UnknownRoutesAndMethodsAnswer404WithAMessage) {
  auto client = Client();
  // Near misses of real routes: a longer path, a bare prefix, and a sound name without its
  // extension.
  for (const char* path : {"/", "/nope", "/users", "/user/nothing", "/health/extra", "/mm", "/audio", "/audio/", "/audio/cat"}) {
    SCOPED_TRACE(path);
    auto res = client.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res.status, 404);
    EXPECT_EQ(res.Header("Content-Type"), "application/json");
    EXPECT_TRUE(json::parse(res.body)["message"].is_string());
  }
  // Known paths with methods they do not take. The answer is 404 as for an unknown path, not 405.
  std::vector<testsupport::HttpAnswer> others;
  others.push_back(client.Post("/health", "{}"));
  others.push_back(client.Put("/health", "{}"));
  others.push_back(client.Delete("/mm/version"));
  for (auto& res : others) {
    ASSERT_TRUE(res);
    EXPECT_EQ(res.status, 404);
    EXPECT_TRUE(json::parse(res.body)["message"].is_string());
  }
}

TEST_F(ServiceRoutes, APostWithoutContentLengthIsAnsweredAtOnce) {
  // Not after the body time-out (an hour here) of a body that never comes:
  // the raw request gives up after ten seconds of silence.
  auto answer = RawRequest(port, "POST /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(answer.status, 404);
}

TEST_F(ServiceRoutes, AMalformedRequestGets400WithAMessageAndTheConnectionCloses) {
  auto answer = RawRequest(port, "BREW /pot HTTP/1.1\r\nHost: x\r\nAccept: coffee\r\n\r\n");
  EXPECT_EQ(answer.status, 400);
  EXPECT_TRUE(json::parse(answer.body)["message"].is_string());
  // One answer only: the header lines were not taken for more requests.
  EXPECT_EQ(answer.body.find("HTTP/1.1"), std::string::npos) << answer.body;
}

TEST_F(ServiceRoutes, KeptAliveConnectionsServeRequestAfterRequest) {
  auto client = Client();
  for (int i = 0; i < 20; ++i) {
    // Even rounds fetch the picture with a second question mark in the query, such as ?v=3?v=4 for
    // i = 4; odd rounds ask for /health. The + binds tighter than the ?:, so the number is added
    // to the picture path only.
    auto res = client.Get(i % 2 ? "/health" : "/sprites/cat.png?v=3?v=" + std::to_string(i));
    ASSERT_TRUE(res);
    EXPECT_EQ(res.status, 200);
  }
  // Pipelined requests on one connection, each answered in turn.
  auto answer = RawRequest(port,
                           "GET /health HTTP/1.1\r\nHost: x\r\n\r\n"
                           "POST /nothing HTTP/1.1\r\nHost: x\r\n\r\n"
                           "GET /audio/cat.wav?v=1?v=2 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  // The status is that of the first answer. The second and third answers follow as raw text in the
  // body, which is why their status lines are searched for there.
  EXPECT_EQ(answer.status, 200);
  EXPECT_NE(answer.body.find("HTTP/1.1 404"), std::string::npos);
  EXPECT_NE(answer.body.find("HTTP/1.1 200"), std::string::npos);
  EXPECT_NE(answer.body.find("cat sound"), std::string::npos);
}

TEST_F(ServiceRoutes, ContentHostServesSoundsAndPicturesWithTheirTypes) {
  struct Case {
    const char* target;
    const char* type;
    std::string body;
  };
  // Queries of several shapes must not change which file is found, and the alias shows that links
  // are judged by where they lead, not refused as such.
  const std::vector<Case> cases = {
      {"/audio/cat.wav?v=1", "audio/wav", kWav},
      {"/audio/cat.wav", "audio/wav", kWav},
      {"/audio/alias.wav?v=7", "audio/wav", kWav},  // a link that stays inside
      {"/sprites/cat.png?v=3?v=1", "image/png", kPng},
      {"/sprites/cat.png?v=3?v=12&x=y", "image/png", kPng},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto answer = RawGet(port, c.target);
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.head.find(std::string("Content-Type: ") + c.type), std::string::npos) << answer.head;
    // Comparing the full body also catches an answer cut at a zero byte of the header.
    EXPECT_EQ(answer.body, c.body);
  }
}

TEST_F(ServiceRoutes, UnknownContentAnswers404) {
  // Besides missing files, the list has files that exist but may not be served: a name with the
  // other folder's extension, a folder, a text file, a sound in a subfolder, a name that is only
  // an extension, and the right name in the wrong letter case.
  for (const char* target : {"/audio/dog.wav?v=1", "/sprites/dog.png?v=3?v=1", "/sprites/cat.wav", "/audio/cat.png",
                             "/audio/folder.wav", "/sprites/not-a-picture.txt", "/audio/sub/dog.wav",
                             "/audio/.wav", "/sprites/cat.PNG"}) {
    SCOPED_TRACE(target);
    auto answer = RawGet(port, target);
    EXPECT_EQ(answer.status, 404);
    EXPECT_TRUE(json::parse(answer.body)["message"].is_string()) << answer.body;
  }
}

TEST_F(ServiceRoutes, NoNameReachesAFileOutsideItsFolder) {
  const std::string outside = (*dir / "secret.wav").string();
  std::string encodedOutside;
  // Encodes the slashes so that the absolute path arrives as one path segment: /tmp/x/secret.wav
  // becomes %2Ftmp%2Fx%2Fsecret.wav.
  for (char c : outside) encodedOutside += c == '/' ? std::string("%2F") : std::string(1, c);
  // Each target tries another way out: plain dots, dots and slashes encoded in either letter case,
  // backslashes, absolute paths, links, a zero byte, and %252e, which is still the text %2e after
  // one decoding.
  const std::vector<std::string> targets = {
      "/audio/../secret.wav",
      "/audio/../../secret.wav",
      "/audio/..%2Fsecret.wav",
      "/audio/..%2F..%2Fsecret.wav",
      "/audio/%2e%2e%2fsecret.wav",
      "/audio/%2E%2E%2F%2E%2E%2Fsecret.wav",
      "/audio/%2e%2e/secret.wav",
      "/audio/..%5csecret.wav",
      "/audio/..\\secret.wav",
      "/audio/..%5c..%5csecret.wav",
      "/audio/" + encodedOutside.substr(0, encodedOutside.size() - 4) + ".wav",
      "/audio/" + outside,
      "/audio//" + outside,
      "/audio/leak.wav",
      "/audio/relative-leak.wav",
      "/audio/%2e%2e%2f%2e%2e%2fsecret.wav?v=1",
      "/audio/....%2F%2F..%2Fsecret.wav",
      "/audio/sub%2F..%2F..%2Fsecret.wav",
      "/audio/%252e%252e%252fsecret.wav",
      "/audio/secret%00.wav",
      "/audio/.%2F..%2Fsecret.wav",
      "/sprites/..%2Fsecret.png",
      "/sprites/up.png",
      "/sprites/%2e%2e%2fsecret.png?v=3?v=1",
  };
  for (const auto& target : targets) {
    SCOPED_TRACE(target);
    auto answer = RawGet(port, target);
    // Either refusal will do, since a target may be turned down as malformed or as not found. The
    // body is searched as well, so an error answer that quotes the file would fail.
    EXPECT_TRUE(answer.status == 404 || answer.status == 400) << answer.status;
    EXPECT_EQ(answer.body.find(kSecret), std::string::npos);
  }
}

TEST_F(ServiceRoutes, LatencyOptionDelaysEveryAnswer) {
  // The delay is a start option, so this needs a process of its own. An empty content folder is
  // enough, as neither request asks for a file.
  TempDir other;
  std::filesystem::create_directories(other / "content");
  ServiceProcess slow({"--port", "0", "--data-dir", (other / "data").string(), "--content",
                       (other / "content").string(), "--latency-ms", "300"});
  const int slowPort = slow.WaitListening();
  ASSERT_GT(slowPort, 0) << slow.Stderr();
  HttpClient client(slowPort);
  for (const char* path : {"/health", "/nope"}) {
    // The steady clock does not jump when the system time is set. Only the lower bound is checked,
    // so a slow machine cannot fail the test.
    const auto before = std::chrono::steady_clock::now();
    auto res = client.Get(path);
    ASSERT_TRUE(res);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms) << path;
  }
}

TEST_F(ServiceRoutes, ManyOpenConnectionsDoNotStarveANewClient) {
  // Far more kept-alive connections than a fixed thread pool would hold.
  std::vector<HttpClient> idle;
  for (int i = 0; i < 64; ++i) {
    idle.emplace_back(port);
    auto res = idle.back().Get("/health");
    ASSERT_TRUE(res) << i;
  }
  // The idle ones would hold their workers for the hour of the idle
  // time-out; the new client is answered within its own 30 s.
  auto res = Client().Get("/health");
  ASSERT_TRUE(res) << res.error;
  EXPECT_EQ(res.status, 200);
}

TEST_F(ServiceRoutes, EachRequestIsOneLogLineWithoutTokensQueriesOrBodies) {
  auto client = Client();
  // The planted values for headers, queries and the password all contain SECRET, so a single
  // search covers them.
  testsupport::HttpHeaders secret = {{"Authorization", "TOKEN-SECRET-123"}, {"Cookie", "COOKIE-SECRET"}};
  ASSERT_TRUE(client.Get("/health?token=QUERY-SECRET&v=1", secret));
  ASSERT_TRUE(client.Post("/user/authenticate?key=QUERY-SECRET2", R"({"username":"ada","password":"BODY-SECRET"})", secret));
  ASSERT_TRUE(client.Get("/sprites/cat.png?v=3?v=QUERY-SECRET3", secret));
  ASSERT_TRUE(client.Get("/audio/dog.wav?v=1", secret));
  // Lines gather per I/O thread and reach stderr within a tick; wait for each.
  for (const char* expected : {"GET /health 200 ", "POST /user/authenticate 401 ", "GET /sprites/{name}.png 200 ",
                               "GET /audio/{name}.wav 404 "}) {
    EXPECT_TRUE(service->WaitStderr(expected)) << expected;
  }
  // Taken only after the wait for the four lines, so that what these requests logged is in the
  // text searched below.
  const std::string log = service->Stderr();
  for (const char* secretText : {"SECRET", "ada", "token=", "?v="}) {
    EXPECT_EQ(log.find(secretText), std::string::npos) << secretText << " in:\n" << log;
  }
  // Looks in the very copy that was searched for secrets: finding nothing in an empty log would
  // prove nothing.
  for (const char* expected : {"GET /health 200 ", "POST /user/authenticate 401 ", "GET /sprites/{name}.png 200 ",
                               "GET /audio/{name}.wav 404 "}) {
    EXPECT_NE(log.find(expected), std::string::npos) << expected << " not in:\n" << log;
  }
  // A line reads like "GET /health 200 0.3 ms", with a dash where there is no time. BREW is
  // allowed because the malformed request of an earlier test is in the shared log.
  const std::regex line(R"((GET|POST|PUT|DELETE|HEAD|BREW) \S+ \d{3} (\d+\.\d|-) ms)");
  std::istringstream lines(log);
  for (std::string text; std::getline(lines, text);) {
    // The service's own messages carry this prefix; any other line has to be a request line.
    if (text.rfind("marblemoor-service: ", 0) == 0) continue;
    EXPECT_TRUE(std::regex_match(text, line)) << text;
  }
}

}  // namespace
