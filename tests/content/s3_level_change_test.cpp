// A retry left over from one level must not decide the next level's files.
#include <gtest/gtest.h>

#include "content_fixture.h"
#include "media_fixtures.h"

namespace {

using contenttest::ContentFixture;
using contenttest::FakeContentHost;

class S3LevelChangeTest : public ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    host = BootWithFakeHost();
  }
  FakeContentHost* host = nullptr;
};

TEST_F(S3LevelChangeTest, AnOldRetryGivingUpDoesNotOpenTheNextLevelsGateWithoutTheFile) {
  for (const std::string kind : {"audio", "sprite"}) {
    SCOPED_TRACE(kind);
    const bool audio = kind == "audio";
    const std::string name = audio ? "cat.wav" : "cat.png";
    const std::string path = audio ? "/audio/cat.wav" : "/sprites/cat.png";
    const auto level = nlohmann::json::parse(audio ? R"([{"audioFile": "cat"}])" : R"([{"image": "cat"}])");
    auto& requests = audio ? Bank()->audioRequests : Bank()->spriteRequests;
    const size_t before = host->RequestsFor(path).size();
    // The first level's three tries fail; the next level's download of the
    // same file stays in flight; any later try would fail again.
    host->On(path, [before](const FakeContentHost::Request&, int attempt) -> std::optional<platform::HttpResponse> {
      const int n = attempt - static_cast<int>(before);
      if (n == 4) return std::nullopt;
      return FakeContentHost::Answer(500, R"({"message": "busy"})");
    });
    Bank()->DownloadLevelAssets(level);
    ASSERT_TRUE(StepUntil([&] { return host->RequestsFor(path).size() == before + 3; }));
    ASSERT_TRUE(StepUntil([&] { return Mentions(name + " error -> HTTP status 500") == 3; }));
    // The child moves on to the next level during the third retry's wait.
    Bank()->DownloadLevelAssets(level);
    EXPECT_EQ(host->RequestsFor(path).size(), before + 4);
    Run(3);
    // The old retry stopped instead of trying a fourth time and giving up.
    EXPECT_EQ(host->RequestsFor(path).size(), before + 4);
    EXPECT_EQ(Count("Removing Asset"), 0);
    EXPECT_TRUE(requests.contains(name));
    EXPECT_FALSE(Bank()->DownloadsComplete());  // still waiting for its own download
    EXPECT_EQ(Mentions("a new level has started; the earlier level's retry stops"), 1);
    logLines.clear();
  }
}

TEST_F(S3LevelChangeTest, WithinOneLevelRetriesStillGiveTheFileUp) {
  host->Serve("/audio/gone.wav", "", 503);
  Bank()->DownloadLevelAssets(nlohmann::json::parse(R"([{"audioFile": "gone"}])"));
  ASSERT_TRUE(StepUntil([&] { return !Bank()->audioRequests.contains("gone.wav"); }));
  EXPECT_EQ(host->RequestsFor("/audio/gone.wav").size(), 4u);
  EXPECT_EQ(Count("Removing Asset"), 1);
  EXPECT_TRUE(Bank()->DownloadsComplete());
}

}  // namespace
