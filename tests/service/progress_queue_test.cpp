// The progress queue: results that never lose old stars or mastery, one
// entry per level, its stored text, and sending it to the service.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "player_fixture.h"

using namespace Lumora::API;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

class ProgressQueueTest : public svctest::PlayerFixture {
 protected:
  // playerID is set along with the profile because new StageProgress records take their player
  // from it.
  void SignInAs(const std::string& id) {
    SignIn(json{{"_id", id}});
    Player::playerID = id;
  }
  std::string Stored() const { return engine->prefs().GetString(Player::kUnsentProgressKey, "<none>"); }
  bool StoredExists() const { return engine->prefs().HasKey(Player::kUnsentProgressKey); }
};

TEST_F(ProgressQueueTest, AResultNeverLosesOldStarsOrMastery) {
  Player::playerID = "p";
  const struct {
    // No value means that the level has no earlier result.
    std::optional<StageProgress> old;
    int64_t stars;
    bool mastered;
    int64_t keptStars;
  } cases[] = {
      {StageProgress(5, true, 2, "p"), 0, true, 2},  {StageProgress(5, true, 2, "p"), 3, true, 3},
      {StageProgress(5, false, 0, "p"), 0, false, 0}, {StageProgress(5, false, 0, "p"), 1, true, 1},
      {StageProgress(5, true, 3, "p"), 1, true, 3},  {std::nullopt, 2, true, 2},
      {std::nullopt, 0, false, 0},
  };
  // The kept stars are the larger of old and new, and mastery holds if it was there before or the
  // new result has at least one star. With 2 old stars, a new 0 stays at 2 and mastered, while a
  // new 3 gives 3. With no old result, 0 stars gives an unmastered 0.
  for (const auto& c : cases) {
    // The hook stands in for the lookup of the old result. It refers to the current row, so it is
    // set anew in each pass.
    PlayerHooks::oldStageProgress = [&] { return c.old; };
    const StageProgress progress = Player::CreateStageProgress(5, c.stars);
    EXPECT_EQ(progress, StageProgress(5, c.mastered, c.keptStars, "p")) << c.stars;
  }
}

TEST_F(ProgressQueueTest, TheRecordWritesItsKeysInOrderAndTakesTheSignedInPlayer) {
  Player::playerID = "u42";
  const StageProgress progress(12, true, 3);
  EXPECT_EQ(progress.playerID, "u42");
  // The text itself is compared, not parsed JSON, so a change in key order fails here.
  EXPECT_EQ(progress.ToJSON().dump(), R"({"playerID":"u42","level":12,"isMastered":true,"stars":3})");
  EXPECT_EQ(StageProgress(1, false, 0, "other").playerID, "other");
}

// The queue is a map keyed by level. The second result for level 12 replaces the first, and level
// 12 still comes before 13 in the stored text and in the request, although it was saved last.
TEST_F(ProgressQueueTest, TwoResultsForOneLevelLeaveTheLaterOne) {
  SignInAs("p");
  Player::SaveStageProgress(12, 1);
  Player::SaveStageProgress(13, 0);
  Player::SaveStageProgress(12, 3);
  ASSERT_EQ(Player::unsentProgress.size(), 2u);
  EXPECT_EQ(Player::unsentProgress.at(12), StageProgress(12, true, 3, "p"));
  EXPECT_EQ(Stored(), "p,12,True,3%|%p,13,False,0%|%");
  // Every save sends the whole queue.
  const auto sends = SentTo("/user/progressNoResponse");
  ASSERT_EQ(sends.size(), 3u);
  EXPECT_EQ(sends.back().method, "PUT");
  EXPECT_EQ(svctest::HeaderOf(sends.back(), "Authorization"), "tok-123");
  EXPECT_EQ(svctest::HeaderOf(sends.back(), "Content-Type"), "application/json");
  EXPECT_EQ(*sends.back().body,
            R"([{"playerID":"p","level":12,"isMastered":true,"stars":3},)"
            R"({"playerID":"p","level":13,"isMastered":false,"stars":0}])");
}

// Without a signed-in player a save neither writes the preferences nor makes a request; the result
// waits in unsentProgress.
TEST_F(ProgressQueueTest, SignedOutAResultStaysInMemoryOnly) {
  Player::SaveStageProgress(7, 2);
  EXPECT_EQ(Player::unsentProgress.size(), 1u);
  EXPECT_FALSE(StoredExists());
  EXPECT_EQ(SentCount(), 0u);
}

TEST_F(ProgressQueueTest, AnswersToASend) {
  // Only 200 counts as delivered. Even 201, a success by HTTP rules, leaves the stored queue and
  // reports it as not sent.
  const struct {
    long status;
    bool stored;  // the stored queue is still there afterwards
  } cases[] = {{200, false}, {500, true}, {401, true}, {0, true}, {201, true}};
  for (const auto& c : cases) {
    SignInAs("p");
    int sent = 0, notSent = 0;
    PlayerHooks::progressSent = [&] { ++sent; };
    PlayerHooks::progressNotSent = [&] { ++notSent; };
    Player::SaveStageProgress(3, 2);
    ASSERT_TRUE(StoredExists());
    // Status 0 stands for a request that got no answer, so it carries an error text in place of a
    // body.
    http->Finish(LastId(), c.status, c.status ? "{}" : "", c.status ? "" : "connection refused");
    Frame();
    EXPECT_EQ(StoredExists(), c.stored) << c.status;
    EXPECT_EQ(sent, c.status == 200 ? 1 : 0) << c.status;
    EXPECT_EQ(notSent, c.status == 200 ? 0 : 1) << c.status;
    // The queue in memory is kept either way (world select empties it).
    EXPECT_EQ(Player::unsentProgress.size(), 1u);
    // Removing the key gives the next pass an empty store, so its StoredExists check proves that
    // its own save wrote the queue.
    engine->prefs().DeleteKey(Player::kUnsentProgressKey);
  }
}

TEST_F(ProgressQueueTest, ASuccessfulSendKeepsResultsQueuedAfterItWentOut) {
  SignInAs("p");
  Player::SaveStageProgress(3, 2);
  const uint64_t first = LastId();
  Player::SaveStageProgress(4, 1);  // queued and stored while the first send is out
  // The first request carried level 3 only. Its success must not erase the store, which by now
  // holds level 4 too, so the whole text stays, level 3 included. The second request carried both
  // levels, and its success removes the key.
  http->Finish(first, 200, "{}");
  Frame();
  EXPECT_EQ(Stored(), "p,3,True,2%|%p,4,True,1%|%");
  AnswerLast(200);
  EXPECT_FALSE(StoredExists());
}

TEST_F(ProgressQueueTest, TheStoredTextRoundTrips) {
  std::map<int64_t, StageProgress> queue;
  queue.emplace(12, StageProgress(12, true, 3, "p"));
  queue.emplace(13, StageProgress(13, false, 0, "p"));
  const std::string text = Player::SerializeProgress(queue);
  // The separator follows each piece, the last one too, so two results give two separators and an
  // empty queue gives an empty text.
  EXPECT_EQ(text, "p,12,True,3%|%p,13,False,0%|%");
  EXPECT_EQ(Player::ParseProgress(text), queue);
  EXPECT_EQ(Player::SerializeProgress({}), "");

  Player::unsentProgress = queue;
  Player::SaveUnsentProgress();
  // Emptied so that the comparison below can only pass with what was read back from the
  // preferences.
  Player::unsentProgress.clear();
  Player::LoadUnsentProgress();
  EXPECT_EQ(Player::unsentProgress, queue);
}

TEST_F(ProgressQueueTest, LoadingReadsEveryReadablePieceAndSkipsTheRest) {
  // A piece counts when exactly four fields are left after empty ones are dropped:
  // "p,,9,,tRuE,,3," leaves p, 9, tRuE and 3. True and False are read in any letter case, while
  // "Yes" or a level or star count that is no number discards the piece. The last piece needs no
  // separator after it. Nobody is signed in here, so pieces of p and q load side by side.
  const struct {
    const char* text;
    std::map<int64_t, StageProgress> expected;
  } cases[] = {
      {"p,7,False,0%|%", {{7, StageProgress(7, false, 0, "p")}}},
      {"p,7,TRUE,2%|%q,8,false,1", {{7, StageProgress(7, true, 2, "p")}, {8, StageProgress(8, false, 1, "q")}}},
      {"%|%%|%p,,9,,tRuE,,3,%|%", {{9, StageProgress(9, true, 3, "p")}}},  // empty pieces and fields drop out
      {"p,7,False%|%p,8,True,2", {{8, StageProgress(8, true, 2, "p")}}},  // three fields
      {"p,x,True,1%|%p,9,Yes,1%|%p,10,True,two", {}},
      {"p,7,True,1,extra%|%", {}},
      {"p,7,False,0%|%p,7,True,3%|%", {{7, StageProgress(7, true, 3, "p")}}},  // the later piece wins
      {"", {}},
  };
  for (const auto& c : cases) {
    engine->prefs().SetString(Player::kUnsentProgressKey, c.text);
    // The entry for level 99 is in none of the texts. It must vanish, which shows that loading
    // replaces the queue in memory and does not merge into it.
    Player::unsentProgress.emplace(99, StageProgress(99, true, 1, "old"));
    Player::LoadUnsentProgress();
    EXPECT_EQ(Player::unsentProgress, c.expected) << c.text;
  }
  // A missing key behaves like an empty text and also clears the queue in memory.
  engine->prefs().DeleteKey(Player::kUnsentProgressKey);
  Player::unsentProgress.emplace(99, StageProgress(99, true, 1, "old"));
  Player::LoadUnsentProgress();
  EXPECT_TRUE(Player::unsentProgress.empty());
}

}  // namespace

namespace {

// A shared device: one player's results are never sent under another
// player's sign-in (the service would skip them) and never dropped.
class SharedDeviceQueueTest : public ProgressQueueTest {
 protected:
  // Logout comes first so that the new profile does not meet the former player's state. Init then
  // makes the profile request, which is the last one out and so the one AnswerLast answers.
  void SignInFresh(const std::string& id) {
    Player::Logout();
    Player::Init(nullptr);
    AnswerLast(200, json{{"_id", id}}.dump());
  }
};

// Both players have a result for level 7, and the queue holds one entry per level, so Ann's has to
// be kept apart from Bob's or one would overwrite the other.
TEST_F(SharedDeviceQueueTest, AnotherPlayersResultsStayStoredUntilTheyComeBack) {
  SignInFresh("ann");
  Player::SaveStageProgress(7, 2);
  AnswerLast(0);  // offline: nothing reached the service
  EXPECT_EQ(Stored(), "ann,7,True,2%|%");

  SignInFresh("bob");
  EXPECT_TRUE(Player::unsentProgress.empty()) << "Ann's result is not Bob's";
  Player::SaveStageProgress(7, 1);
  Player::SaveStageProgress(8, 3);
  // Bob's sends carry only Bob's results; both players' results are stored.
  EXPECT_EQ(*Last().body, R"([{"playerID":"bob","level":7,"isMastered":true,"stars":1},)"
                          R"({"playerID":"bob","level":8,"isMastered":true,"stars":3}])");
  // The signed-in player's pieces are written first and the ones set aside follow.
  EXPECT_EQ(Stored(), "bob,7,True,1%|%bob,8,True,3%|%ann,7,True,2%|%");
  // Bob's two saves made two requests. The older is second from the end and is answered first,
  // then the newer one, which carried both of his levels. After that only Ann's piece is left.
  http->Finish(http->sent()[http->sent().size() - 2].id, 200, "{}");
  AnswerLast(200);
  EXPECT_EQ(Stored(), "ann,7,True,2%|%");
  EXPECT_FALSE(Player::HasStoredProgressToSend()) << "nothing of Bob's is waiting";

  SignInFresh("ann");
  // The same stored text that held nothing to send for Bob counts again once Ann is the player.
  EXPECT_TRUE(Player::HasStoredProgressToSend());
  Player::LoadUnsentProgress();
  EXPECT_EQ(Player::unsentProgress.at(7), StageProgress(7, true, 2, "ann"));
  Player::SendStageProgress();
  EXPECT_EQ(*Last().body, R"([{"playerID":"ann","level":7,"isMastered":true,"stars":2}])");
  AnswerLast(200);
  EXPECT_FALSE(StoredExists());
}

TEST_F(SharedDeviceQueueTest, LoadingSetsOtherPlayersAsideAndSavingKeepsThem) {
  Prefs().SetString(Player::kUnsentProgressKey, "ann,7,True,2%|%bob,7,False,0%|%bob,9,True,1%|%");
  SignInFresh("bob");
  Player::LoadUnsentProgress();
  ASSERT_EQ(Player::unsentProgress.size(), 2u);
  EXPECT_EQ(Player::unsentProgress.at(7), StageProgress(7, false, 0, "bob"));
  // Ann's piece for level 7 is set aside here, so it does not replace Bob's entry for the same
  // level.
  EXPECT_EQ(Player::otherPlayersProgress.size(), 1u);
  Player::SaveUnsentProgress();
  // Ann's piece came first in the text that was loaded and is last after the save, so the order of
  // pieces may change between load and save, but no piece is lost.
  EXPECT_EQ(Stored(), "bob,7,False,0%|%bob,9,True,1%|%ann,7,True,2%|%");
  // Before anyone signs in, every stored result is sent (the token says whose).
  Player::Reset();
  Player::LoadUnsentProgress();
  // The store holds three pieces, bob 7, bob 9 and ann 7. With no player known none is set aside,
  // so levels 7 and 9 remain, level 7 with Ann's result.
  EXPECT_EQ(Player::unsentProgress.size(), 2u);  // one entry per level: the later one
  EXPECT_TRUE(Player::HasStoredProgressToSend());
}

}  // namespace
