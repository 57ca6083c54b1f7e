// The asset cache over real HTTP on loopback: against the reference service
// serving a content folder the test makes, and against a staged server that
// fails, stalls, cuts and garbles its answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "content_fixture.h"
#include "media_fixtures.h"
#include "platform/http.h"
#include "tests/support/service_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/staged_server.h"

namespace {

using contenttest::ContentFixture;
using nlohmann::json;
using platform::LogKind;

// Both groups of tests follow one path: BootAgainst points the game at a single HTTP root and
// waits for the network check, the test asks the bank for a level's assets, and
// LongestFrameUntilComplete steps frames until the bank reports its downloads complete. Only then
// are the cache, the log counts and the server's own record compared. StagedServerTest adds a
// scripted server to the same path.
class S3LoopbackTest : public ContentFixture {
 protected:
  // The root comes without a trailing slash: "api" takes it as it is, "contentHost" gets the slash
  // added. A failed ASSERT leaves this helper only, so the calling test still runs on to its own
  // checks.
  void BootAgainst(const std::string& root) {
    Boot(platform::MakeCurlHttp(), {{"api", root}, {"contentHost", root + "/"}});
    ASSERT_TRUE(StepUntil([&] { return NetworkVerified(); })) << "the network check did not pass";
  }
  // Steps until the gate opens; the longest single frame on the way.
  double LongestFrameUntilComplete(std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    double longest = 0;
    while (!Bank()->DownloadsComplete()) {
      // The deadline is looked at between frames, so a frame that blocks is let finish first. The
      // -1 cannot be mistaken for a duration, because longest starts at 0; callers therefore test
      // for >= 0.
      if (std::chrono::steady_clock::now() > deadline) return -1;
      const auto start = std::chrono::steady_clock::now();
      Frame();
      ++framesStepped;
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return longest;
  }
  // Adds up over every call within one test. Each test gets a new fixture object and so starts
  // from 0.
  int framesStepped = 0;
};

TEST_F(S3LoopbackTest, TheReferenceServiceServesTheLevelsFiles) {
  testsupport::TempDir dir;
  // Kept for the comparison with clip->samples below, which is exact: the trip through 16-bit WAV
  // data must give back the very same values.
  const auto tone = mediatest::Tone(4410, 22050, 330);
  dir.Write("content/audio/cat.wav", mediatest::Wav(22050, 1, 16, mediatest::Pcm16(tone)));
  dir.Write("content/sprites/cat.png", mediatest::PatternPng(10, 12, 1));
  dir.Write("content/sprites/dog.png", mediatest::PatternPng(3, 5, 2));
  // A space cannot stand raw in an HTTP request target, so this picture loads only if its name is
  // encoded on the way out and decoded again by the service.
  dir.Write("content/sprites/ice cream.png", mediatest::PatternPng(2, 2, 3));
  dir.Write("content/secret.png", mediatest::PatternPng(1, 1, 4));  // outside the picture folder
  // Port 0 leaves the choice of a free port to the system, so runs side by side do not collide.
  // The real number is known only after WaitListening, hence the root is built after it.
  testsupport::ServiceProcess service({"--port", "0", "--data-dir", (dir / "data").string(), "--content",
                                      (dir / "content").string()});
  const int port = service.WaitListening();
  ASSERT_GT(port, 0) << service.Stderr();
  BootAgainst("http://127.0.0.1:" + std::to_string(port));

  Bank()->DownloadLevelAssets(json::parse(R"([
    {"id": "q", "itemType": "Word", "audioFile": "cat", "image": "cat",
     "options": [{"id": "o1", "itemType": "Word", "image": "dog"}, {"id": "o2", "itemType": "Word", "image": "ice cream"},
                 {"id": "o3", "itemType": "Word", "image": "../secret"}, {"id": "o4", "itemType": "Word", "audioFile": "nothing"}]}
  ])"));
  // Distinct files, not items: cat.wav, cat.png, dog.png, ice cream.png, ../secret.png and
  // nothing.wav. The two that cannot be had count as well, and the gate must still open once they
  // are given up.
  EXPECT_EQ(Bank()->totalS3ItemsToGet, 6);
  ASSERT_GE(LongestFrameUntilComplete(), 0) << "the gate did not open";

  // The level names "cat"; the cache key carries the file extension.
  auto clip = Cache()->GetAudioWithKey("cat.wav");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->samples, tone);
  EXPECT_EQ(Cache()->spriteDictionary.at("cat.png")->rgba, mediatest::Pattern(10, 12, 1));
  EXPECT_EQ(Cache()->spriteDictionary.at("dog.png")->rgba, mediatest::Pattern(3, 5, 2));
  EXPECT_EQ(Cache()->spriteDictionary.at("ice cream.png")->width, 2);
  // The name that climbs out of the folder reaches the service as one
  // segment, is refused, and is given up like any missing file.
  EXPECT_FALSE(Cache()->spriteDictionary.contains("../secret.png"));
  // A 404 is retried like other failures, so a missing file costs four requests and four log lines
  // before it is removed.
  EXPECT_EQ(Count("../secret.png error -> HTTP status 404"), 4);
  EXPECT_EQ(Count("nothing.wav error -> HTTP status 404"), 4);
  EXPECT_EQ(Count("Removing Asset"), 2);

  auto question = Bank()->ExtractThisItem(json::parse(R"({"itemType": "Word", "audioFile": "cat", "image": "cat"})"));
  // Pointer equality: the question shares the cached clip instead of holding a second decoded one.
  EXPECT_EQ(question->audioFile, clip);
  ASSERT_NE(question->image, nullptr);
  EXPECT_EQ(question->image->rect, (platform::Rect{0, 0, 10, 12}));
}

class StagedServerTest : public S3LoopbackTest {
 protected:
  void SetUp() override {
    S3LoopbackTest::SetUp();
    // BootAgainst waits for the network check, which asks for this path. Without an answer here no
    // test of this group would get past booting.
    server.On("/health", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
      c.Answer(200, "OK", "application/json", R"({"version": "3.0.0"})");
    });
  }
  // Answers 500 to the first `failures` requests, then the body.
  void Flaky(const std::string& path, int failures, std::string body, std::string type) {
    // The handler outlives this call and keeps its own copy of the pointer, so the count lives as
    // long as the handler does. It is atomic because requests may be answered on different
    // threads.
    auto count = std::make_shared<std::atomic<int>>(0);
    server.On(path, [count, failures, body, type](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
      // Counted before comparing: with failures = 3, requests 1 to 3 get the 500 and request 4
      // gets the body.
      if (++*count <= failures) {
        c.Answer(500, "Internal Server Error", "application/json", R"({"message": "busy"})");
      } else {
        c.Answer(200, "OK", type, body);
      }
    });
  }
  int Requests(const std::string& path) const {
    int n = 0;
    // The query is cut off before comparing, since asset requests carry one such as "?v=1".
    // Without a '?' find gives npos and the whole target is kept.
    for (const auto& r : server.Received()) n += r.target.substr(0, r.target.find('?')) == path ? 1 : 0;
    return n;
  }

  testsupport::StagedServer server;
};

// Eight files are asked for. three.png and slow.wav arrive in the end; the other six use up their
// four tries and are given up, each for a different kind of failure.
TEST_F(StagedServerTest, FailuresRetriesAndBrokenAnswers) {
  const std::string png = mediatest::PatternPng(6, 6, 9);
  const std::string wav = mediatest::ToneWav();
  Flaky("/sprites/three.png", 3, png, "image/png");
  Flaky("/audio/four.wav", 4, wav, "audio/wav");
  server.On("/audio/empty.wav", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    c.Answer(200, "OK", "audio/wav", "");
  });
  // Sixteen bytes keep the PNG signature and the start of the IHDR chunk, so the data passes as a
  // PNG. Width and height are then read from the filler: 0x7f7f7f7f is 2139062143.
  server.On("/sprites/corrupt.png", [png](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    c.Answer(200, "OK", "image/png", png.substr(0, 16) + std::string(300, '\x7f'));
  });
  // The status is 200, so only a look at the bytes can tell this page from a picture.
  server.On("/sprites/page.png", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    c.Answer(200, "OK", "text/html", "<html><body>Moved</body></html>");
  });
  server.On("/sprites/cut.png", [png](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    // The head promises the whole picture; half of it comes.
    c.Write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(png.size()) +
            "\r\nConnection: close\r\n\r\n" + png.substr(0, png.size() / 2));
  });
  server.On("/sprites/reset.png", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) { c.Reset(); });
  server.On("/audio/slow.wav", [this, wav](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    server.Pause(std::chrono::milliseconds(400));
    c.Answer(200, "OK", "audio/wav", wav);
  });
  // The handlers are all in place before the first request can arrive.
  BootAgainst(server.Root());

  Bank()->DownloadLevelAssets(json::parse(R"([
    {"image": "three", "audioFile": "four"}, {"audioFile": "empty", "image": "corrupt"},
    {"image": "page", "audioFile": "slow"}, {"image": "cut"}, {"image": "reset"}
  ])"));
  const double longestFrame = LongestFrameUntilComplete();
  ASSERT_GE(longestFrame, 0) << "the gate did not open";
  std::printf("[ info ] longest frame while downloading: %.1f ms\n", longestFrame);  // reported, not judged
  // Frames kept coming while the slow answer (400 ms) was on its way.
  EXPECT_GT(framesStepped, 20) << "the frames waited for the network";

  // Three failures, then the picture.
  EXPECT_EQ(Requests("/sprites/three.png"), 4);
  EXPECT_TRUE(Cache()->spriteDictionary.contains("three.png"));
  EXPECT_EQ(Count("three.png error -> HTTP status 500"), 3);
  // Four failures: given up, although a fifth try would have worked.
  EXPECT_EQ(Requests("/audio/four.wav"), 4);
  EXPECT_FALSE(Cache()->audioDictionary.contains("four.wav"));
  EXPECT_EQ(Count("four.wav error -> HTTP status 500"), 4);
  // The slow answer arrived without holding up the frames.
  EXPECT_TRUE(Cache()->audioDictionary.contains("slow.wav"));
  EXPECT_EQ(Requests("/audio/slow.wav"), 1);

  EXPECT_EQ(Count("empty.wav error -> the answer has 0 bytes"), 4);
  // Its head declares a picture of two billion pixels a side.
  EXPECT_EQ(Count("corrupt.png error -> the picture is 2139062143 x 2139062143, larger than 4096 x 4096"), 4);
  EXPECT_EQ(Count("page.png error -> the answer is not a PNG image"), 4);
  // Only the start of the line is matched here and for reset.png; the wording of a broken transfer
  // is left open.
  EXPECT_EQ(Mentions("cut.png error -> ", LogKind::Error), 4);
  EXPECT_EQ(Mentions("reset.png error -> ", LogKind::Error), 4);
  for (const char* path : {"/audio/empty.wav", "/sprites/corrupt.png", "/sprites/page.png", "/sprites/cut.png",
                           "/sprites/reset.png"})
    EXPECT_EQ(Requests(path), 4) << path;
  EXPECT_EQ(Count("Removing Asset"), 6);
  // three.png logs 3 failures before it succeeds, and six files log 4 each, 27 in all. Any other
  // error logged during the test would break this count.
  EXPECT_EQ(CountKind(LogKind::Error), 3 + 6 * 4);
  EXPECT_EQ(Cache()->downloadsInFlight(), 0u);
}

TEST_F(StagedServerTest, ADotDotNameArrivesAsOneEncodedSegment) {
  // Registered in encoded form. A client that sent a raw slash, or folded the dots away, would ask
  // for another path and miss this handler.
  server.On("/sprites/..%2Fsecret.png", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    c.Answer(200, "OK", "image/png", mediatest::PatternPng(2, 2, 5));
  });
  BootAgainst(server.Root());
  Bank()->DownloadLevelAssets(json::parse(R"([{"image": "../secret"}, {"audioFile": "a/../../b"}])"));
  ASSERT_GE(LongestFrameUntilComplete(), 0);
  std::vector<std::string> targets;
  // The network check's own requests are left out, so their number does not matter.
  for (const auto& r : server.Received())
    if (r.target.rfind("/health", 0) != 0) targets.push_back(r.target);
  // The two arrive in either order (separate connections); the sound,
  // refused, is asked for four times.
  std::sort(targets.begin(), targets.end());
  // unique drops only neighbouring repeats, so the sort has to come first. It turns the sound's
  // four requests into one entry.
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  // The picture's address has a query of its own before "?v=1" is added, the sound's has not.
  EXPECT_EQ(targets, (std::vector<std::string>{"/audio/a%2F..%2F..%2Fb.wav?v=1", "/sprites/..%2Fsecret.png?v=3?v=1"}));
  // The cache key stays the plain name; the encoding is for the request only.
  EXPECT_TRUE(Cache()->spriteDictionary.contains("../secret.png"));
}

}  // namespace
