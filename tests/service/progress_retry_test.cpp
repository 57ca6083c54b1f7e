// Sending the stored queue again, as world select does each frame: load it,
// wait for a verified network, send, and try again after a refusal.
#include <gtest/gtest.h>

#include "platform/reachability.h"
#include "player_fixture.h"
#include "service/progress_retry.h"

using namespace Lumora::API;

namespace {

// Drives the retry by hand: the test decides when a health probe is answered, when a frame runs
// and when the retry step is taken.
class ProgressRetryTest : public svctest::PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    ProgressRetry::Reset();
    ProgressRetry::Install();
    platform::ReachabilitySettings settings;
    settings.probeUrl = Url("/health");
    settings.probeTimeout = 0;
    platform::Reachability::Install(*engine, settings);
  }
  void TearDown() override {
    // The retry state is reset while the engine of the base fixture is still there.
    ProgressRetry::Reset();
    PlayerFixture::TearDown();
  }
  // Answers every open probe of the health address.
  void AnswerProbes(long status) {
    for (const auto& sent : http->sent()) {
      // The insert succeeds only for an id not seen before, so a probe is finished once even
      // though sent() keeps listing it.
      if (sent.request.url == Url("/health") && answered_.insert(sent.id).second) {
        http->Finish(sent.id, status, R"({"version":"3.0.0"})");
      }
    }
  }
  // Frames with the retry step, answering probes as they come.
  void Frames(int count, long probeStatus = 200) {
    // The order matters: the probe's answer is given first, the frame lets the engine handle it,
    // and only then does the retry step look at the network.
    for (int i = 0; i < count; ++i) {
      AnswerProbes(probeStatus);
      Frame();
      ProgressRetry::Step();
    }
  }
  size_t ProgressSends() const { return SentTo("/user/progressNoResponse").size(); }

  std::set<uint64_t> answered_;
};

TEST_F(ProgressRetryTest, AStoredQueueIsLoadedAndSentOnceTheNetworkIsVerified) {
  Prefs().SetString(Player::kUnsentProgressKey, "p,7,False,0%|%p,8,True,3%|%");
  Frames(1, 503);  // the service is in trouble: no verified network yet
  // The flag is already set while the retry waits for the network. It means that the queue is
  // loaded and pending, not that a request is out.
  EXPECT_TRUE(ProgressRetry::sendingStageProgress);
  EXPECT_EQ(Player::unsentProgress.size(), 2u);
  Frames(5, 503);
  EXPECT_EQ(ProgressSends(), 0u);

  // Asks for a new check of the network after the failed probes, so that the next frames can
  // verify it with a 200.
  platform::Reachability::Of(*engine)->forceReverification();
  Frames(3);
  ASSERT_EQ(ProgressSends(), 1u);
  EXPECT_TRUE(Logged("Doing It"));
  EXPECT_EQ(*SentTo("/user/progressNoResponse")[0].body,
            R"([{"playerID":"p","level":7,"isMastered":false,"stars":0},)"
            R"({"playerID":"p","level":8,"isMastered":true,"stars":3}])");
  Frames(3);
  EXPECT_EQ(ProgressSends(), 1u) << "one send at a time";
  http->Finish(http->sent().back().id, 200, "{}");
  Frames(2);
  EXPECT_FALSE(Prefs().HasKey(Player::kUnsentProgressKey));
  EXPECT_FALSE(ProgressRetry::sendingStageProgress);
  // With the store empty, Step reports that there is nothing left to do.
  EXPECT_FALSE(ProgressRetry::Step());
}

// Each failure leads to one more request: the 500 brings the count from 1 to 2, and the broken
// connection from 2 to 3. The stored text stays the same throughout.
TEST_F(ProgressRetryTest, ARefusedSendGoesAgainAndKeepsTheStoredQueue) {
  Prefs().SetString(Player::kUnsentProgressKey, "p,7,True,1%|%");
  Frames(4);
  ASSERT_EQ(ProgressSends(), 1u);
  http->Finish(http->sent().back().id, 500, R"({"message":"internal error"})");
  Frames(2);
  EXPECT_EQ(ProgressSends(), 2u);
  EXPECT_TRUE(Prefs().HasKey(Player::kUnsentProgressKey));
  http->Finish(http->sent().back().id, 0, "", "connection refused");
  Frames(2);
  EXPECT_EQ(ProgressSends(), 3u);
  EXPECT_EQ(Prefs().GetString(Player::kUnsentProgressKey), "p,7,True,1%|%");
}

TEST_F(ProgressRetryTest, NothingStoredNothingSent) {
  Frames(5);
  EXPECT_FALSE(ProgressRetry::sendingStageProgress);
  EXPECT_EQ(ProgressSends(), 0u);
}

}  // namespace

namespace {

TEST_F(ProgressRetryTest, ResultsOfAnotherPlayerAloneAreNotSentAgainAndAgain) {
  Player::playerID = "bob";
  Prefs().SetString(Player::kUnsentProgressKey, "ann,7,True,2%|%");
  // Ten frames are more than enough for a send, as four suffice below. Bob has nothing of his own
  // stored, so the retry must not start at all.
  Frames(10);
  EXPECT_EQ(ProgressSends(), 0u);
  EXPECT_FALSE(ProgressRetry::sendingStageProgress);
  EXPECT_EQ(Prefs().GetString(Player::kUnsentProgressKey), "ann,7,True,2%|%");
  // Only the player changes, not the store, and the same piece now becomes ready to send.
  Player::playerID = "ann";
  Frames(4);
  EXPECT_EQ(ProgressSends(), 1u);
}

}  // namespace
