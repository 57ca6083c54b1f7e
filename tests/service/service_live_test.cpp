// Each endpoint group against the real reference service on loopback, as the
// game calls it, with what reached the service's store read back from its
// database.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "content/item_decoder.h"
#include "live_service_fixture.h"
#include "service/content_apis.h"
#include "service/stage_attempt_api.h"
#include "world/world_bank.h"
#include "world/world_builder.h"

using namespace Lumora::API;
using Marblemoor::Stage;
using Marblemoor::WorldBank;
using Marblemoor::WorldBuilder;
using nlohmann::json;
using svctest::Answer;

namespace {

// Runs against the live service with an empty world bank before and after each test. The bank and
// the list of asked questions are static, so whatever one test leaves in them would be seen by the
// next.
class ServiceLiveTest : public svctest::LiveServiceFixture {
 protected:
  void SetUp() override {
    LiveServiceFixture::SetUp();
    WorldBank::Clear();
  }
  void TearDown() override {
    WorldBank::Clear();
    // RecordAttempt works without an attempt id, so answers left over here would be counted into
    // the next test's attempt.
    StageAttemptAPI::questionsAsked.clear();
    LiveServiceFixture::TearDown();
  }
  // Complaints of the world and stage decoders (missing recorded lines are
  // the audio's business).
  int DecoderProblems() const {
    // Counts by the start of the text, and lines of the plain Log kind are skipped even when they
    // begin with "Stage" or "World". The three prefix checks are joined before the ?: applies, so
    // a line adds at most 1.
    int n = 0;
    for (const auto& line : logLines) {
      if (line.kind == platform::LogKind::Log) continue;
      n += line.text.starts_with("Stage") || line.text.starts_with("World") || line.text.starts_with("No valid") ? 1 : 0;
    }
    return n;
  }
  // Uses EXPECT rather than ASSERT because ASSERT can only be used in a function that returns
  // void. After a bad status the decoding still goes on, and the printed body shows what was
  // answered.
  std::vector<Stage> StagesOf(const std::string& world) {
    const Answer answer = Ask([&](auto cb) { StageAPI::GetStagesForWorld(world, cb); });
    EXPECT_EQ(static_cast<int>(answer.status), 200) << answer.body;
    std::vector<Stage> stages;
    for (const json& object : answer.body) stages.push_back(WorldBuilder::ExtractStage(object));
    return stages;
  }
  // The result points into the given vector, so that vector must outlive it and stay unchanged.
  // Callers keep the stages in a local for this reason and never pass a temporary. An unknown id
  // gives nullptr.
  static const Stage* Find(const std::vector<Stage>& stages, const std::string& id) {
    for (const Stage& stage : stages)
      if (stage.ID == id) return &stage;
    return nullptr;
  }
  // Waits for the request queue to empty, which says that the requests are finished but not that
  // they were accepted. Tests therefore check the log or the database afterwards.
  bool AllSent() {
    return Await([&] { return Api()->pendingCount() == 0; });
  }
  API* Api() const { return API::getInstance(); }
};

TEST_F(ServiceLiveTest, WorldsStagesAndItemsDecodeAsThePlayerSeesThem) {
  ASSERT_FALSE(SignIn("child").empty());
  const Answer worlds = Ask([](auto cb) { WorldAPI::GetWorlds(cb); });
  ASSERT_EQ(static_cast<int>(worlds.status), 200);
  // Drops what sign-in and the request logged, so that DecoderProblems below counts only lines
  // from here on.
  logLines.clear();
  WorldBank::MakeWorlds(worlds.body);
  ASSERT_EQ(WorldBank::GetWorlds().size(), 3u);
  EXPECT_TRUE(WorldBank::GetWorldById(1).unlocked);
  EXPECT_EQ(WorldBank::GetWorldById(1).totalStars, 12);
  // World 2 is locked but still shown, while world 3 is hidden altogether; the two flags are
  // independent.
  EXPECT_FALSE(WorldBank::GetWorldById(2).unlocked);
  EXPECT_FALSE(WorldBank::GetWorldById(2).hide);
  EXPECT_EQ(WorldBank::GetWorldById(2).placementStages, json::array({201, 202}));
  EXPECT_TRUE(WorldBank::GetWorldById(3).hide);

  const std::vector<Stage> stages = StagesOf("1");
  ASSERT_EQ(stages.size(), 4u);
  ASSERT_NE(Find(stages, "101"), nullptr);
  EXPECT_TRUE(Find(stages, "101")->unlocked);
  EXPECT_EQ(Find(stages, "101")->gameType, Marblemoor::GameType::Match);
  // This list decides which stages open once 101 is mastered. The progress test further down
  // relies on 102 and 103 being on it and 104 not.
  EXPECT_EQ(Find(stages, "101")->unlocks, (std::vector<std::string>{"102", "103"}));
  EXPECT_FALSE(Find(stages, "102")->unlocked);
  EXPECT_EQ(Find(stages, "102")->levelID, 2);
  // Covers both MakeWorlds and the ExtractStage calls inside StagesOf. It stands before the item
  // request so that item decoding cannot add to the count.
  EXPECT_EQ(DecoderProblems(), 0) << "the service's records decode without a complaint";

  const Answer items = Ask([](auto cb) { ItemAPI::GetItemsForLevelId("1", cb); });
  ASSERT_EQ(static_cast<int>(items.status), 200);
  EXPECT_FALSE(Marblemoor::ItemDecoder::ExtractLevel(items.body).empty());

  // Unknown ids must give a 404 with a JSON message, not a 200 with an empty list. StagesOf is not
  // used here because it expects a 200.
  for (const auto& call : std::vector<std::function<void(ResponseCallback)>>{
           [](auto cb) { StageAPI::GetStagesForWorld("99", cb); },
           [](auto cb) { ItemAPI::GetItemsForLevelId("999", cb); }}) {
    const Answer missing = Ask(call);
    EXPECT_EQ(static_cast<int>(missing.status), 404);
    EXPECT_TRUE(missing.body.contains("message"));
  }
}

TEST_F(ServiceLiveTest, TeacherRoutesOpenEverythingForATeacherOnly) {
  Prefs().SetString("playerName", "Ms Rowan");
  ASSERT_FALSE(SignIn("child").empty());
  // The child's request for worlds gets 200 in the test above. The only difference here is the
  // stored playerName, and the answer becomes 403 and sets loggedInOutside.
  EXPECT_EQ(static_cast<int>(Ask([](auto cb) { WorldAPI::GetWorlds(cb); }).status), 403);
  EXPECT_TRUE(API::loggedInOutside);

  // The stored name stays as it was and only the account changes, so the 200 below is due to the
  // teacher sign-in.
  ASSERT_FALSE(SignIn("teacher").empty());
  const Answer worlds = Ask([](auto cb) { WorldAPI::GetWorlds(cb); });
  ASSERT_EQ(static_cast<int>(worlds.status), 200);
  WorldBank::MakeWorlds(worlds.body);
  // Includes world 2, which the first test finds locked for a child.
  for (const auto& [id, world] : WorldBank::GetWorlds()) EXPECT_TRUE(world.unlocked) << id;
  for (const Stage& stage : StagesOf("1")) EXPECT_TRUE(stage.unlocked) << stage.ID;
}

TEST_F(ServiceLiveTest, AnAttemptIsOpenedAnsweredAndClosedIntoTheStore) {
  ASSERT_FALSE(SignIn("child").empty());
  const std::vector<Stage> stages = StagesOf("1");
  const Stage* stage = Find(stages, "101");
  ASSERT_NE(stage, nullptr);
  // The false is the placement flag; it comes back below as "0" in is_placement_test.
  const Answer opened = Ask([&](auto cb) { StageAttemptAPI::StartStageAttempt(*stage, false, cb); });
  ASSERT_LT(static_cast<int>(opened.status), 300) << opened.body;
  // A missing _id gives the empty default instead of throwing, and the next line then stops the
  // test before the id goes into any SQL text.
  const std::string id = opened.body.value("_id", "");
  ASSERT_FALSE(id.empty());

  const DateTime start = StageAttemptAPI::Now();
  // Three answers on two items: cat right, cat wrong with "k", dog right with nothing submitted.
  // The store should then hold 3 questions asked, two item rows, and cat alone as the hardest
  // item.
  StageAttemptAPI::RecordAttempt("cat", {"c", "a", "t"}, start, true);
  StageAttemptAPI::RecordAttempt("cat", {"k"}, start, false);
  StageAttemptAPI::RecordAttempt("dog", {}, start, true);
  // The accuracy is handed over as given, not worked out from the answers: two right out of three
  // would be about 0.67, yet 0.75 is what must be stored.
  StageAttemptAPI::UpdateStageAttempt(id, start, 0.75f);
  ASSERT_TRUE(AllSent());

  const auto attempt = service->Query(
      "SELECT level, game_type, is_placement_test, opening_json, count_of_questions, hardest_items_json, accuracy, "
      "closed_at IS NOT NULL FROM stage_attempts WHERE id = '" + id + "'");
  ASSERT_EQ(attempt.size(), 1u);
  EXPECT_EQ(attempt[0][0], std::to_string(stage->levelID));
  EXPECT_EQ(attempt[0][1], "Match");
  EXPECT_EQ(attempt[0][2], "0");
  // Both sides are parsed again, so spacing and key order in the stored text do not matter.
  EXPECT_EQ(json::parse(attempt[0][3]), json::parse(StageAttemptAPI::OpeningBody(*stage, false).dump()));
  // Counts answers, not items: cat twice and dog once make 3, although only two rows exist below.
  EXPECT_EQ(attempt[0][4], "3");
  EXPECT_EQ(json::parse(attempt[0][5]), json::array({"cat"}));
  EXPECT_DOUBLE_EQ(std::stod(attempt[0][6]), 0.75);
  // The query turns the closing time into 1 or 0, so the test does not depend on the clock.
  EXPECT_EQ(attempt[0][7], "1");
  const auto questions = service->Query(
      "SELECT item, times_answered, correct_answers, incorrect_answers, incorrect_submissions_json FROM "
      "attempt_questions WHERE attempt_id = '" + id + "' ORDER BY position");
  ASSERT_EQ(questions.size(), 2u);
  // The last column is compared with itself to leave it out here; the next line compares it as
  // JSON instead of as text.
  EXPECT_EQ(questions[0], (std::vector<std::string>{"cat", "2", "1", "1", questions[0][4]}));
  // Only the wrong submission is kept, as one list inside the outer list. The letters of the right
  // answer are not stored.
  EXPECT_EQ(json::parse(questions[0][4]), json::parse(R"([["k"]])"));
  EXPECT_EQ(questions[1][0], "dog");
}

TEST_F(ServiceLiveTest, ProgressReachesTheStoreAndOpensTheNextStages) {
  ASSERT_FALSE(SignIn("child").empty());
  const std::string player = Player::playerID;
  ASSERT_FALSE(player.empty());
  Player::SaveStageProgress(1, 3);
  // The key holds results that are still to be sent, so the test waits for it to disappear before
  // it reads the database.
  ASSERT_TRUE(Await([&] { return !Prefs().HasKey(Player::kUnsentProgressKey); }));
  EXPECT_EQ(service->Query("SELECT level_id, mastered, stars FROM level_progress WHERE user_id = '" + player + "'"),
            (std::vector<std::vector<std::string>>{{"1", "1", "3"}}));
  const std::vector<Stage> stages = StagesOf("1");
  // Level 1's result shows up on stage 101. Its unlocks list opens 102 and 103, and 104 stays
  // locked because it is not on that list.
  EXPECT_EQ(Find(stages, "101")->starsEarned, 3);
  EXPECT_TRUE(Find(stages, "101")->isMastered);
  EXPECT_TRUE(Find(stages, "102")->unlocked);
  EXPECT_TRUE(Find(stages, "103")->unlocked);
  EXPECT_FALSE(Find(stages, "104")->unlocked);

  // A replay for 0 stars on the mastered level queues and stores what it had.
  PlayerHooks::oldStageProgress = [] { return std::optional<StageProgress>(StageProgress(1, true, 3)); };
  Player::SaveStageProgress(1, 0);
  // Looked up before the wait below, while the entry is still queued. It must carry the 3 stars
  // from the hook, not the 0 just passed in, and the id of the signed-in player.
  EXPECT_EQ(Player::unsentProgress.at(1), StageProgress(1, true, 3, player));
  ASSERT_TRUE(Await([&] { return !Prefs().HasKey(Player::kUnsentProgressKey); }));
  // Exactly one row is expected, so the replay must not add a second one for the same level.
  EXPECT_EQ(service->Query("SELECT mastered, stars FROM level_progress WHERE user_id = '" + player + "'"),
            (std::vector<std::vector<std::string>>{{"1", "3"}}));
}

TEST_F(ServiceLiveTest, MarblesItemsBooksAndThePlacementTest) {
  ASSERT_FALSE(SignIn("child").empty());
  const std::string player = Player::playerID;
  // Each step waits for the queue to empty before the next, because the purchase needs the Marbles
  // in the store and the use needs the bought item.
  Player::ModifyMarbles(15);
  ASSERT_TRUE(AllSent());
  Player::BuyItem("heart-1");
  ASSERT_TRUE(AllSent());
  Player::UseItems({"heart-1"});
  ASSERT_TRUE(AllSent());
  EXPECT_TRUE(Logged("Marbles Updated"));
  EXPECT_TRUE(Logged("Item Bought"));
  EXPECT_TRUE(Logged("Items Used"));
  // Too few Marbles: refused, and nothing changes.
  Player::BuyItem("storage-1");
  ASSERT_TRUE(AllSent());
  EXPECT_TRUE(Logged("Item Not Bought"));
  // 15 earned less 10 for heart-1 leaves 5. Spending lowers the available amount only, so the
  // earned total stays 15, and the refused purchase changes neither.
  EXPECT_EQ(service->Query("SELECT marbles_available, marbles_earned FROM users WHERE id = '" + player + "'"),
            (std::vector<std::vector<std::string>>{{"5", "15"}}));
  // Empty for two reasons: heart-1 was used up and storage-1 was never bought.
  EXPECT_TRUE(service->Query("SELECT item_id FROM player_items WHERE user_id = '" + player + "'").empty());

  // Reload the record, then start in world 3: the books of worlds 1 and 2.
  ASSERT_TRUE(LoadProfile());
  Player::UpdateStartingWorld(3);
  ASSERT_TRUE(AllSent());
  EXPECT_TRUE(Logged("Starting World Updated"));
  EXPECT_EQ(service->Query("SELECT item_id FROM player_items WHERE user_id = '" + player + "' ORDER BY item_id"),
            (std::vector<std::vector<std::string>>{{"book-1"}, {"book-2"}}));
  EXPECT_EQ(service->Query("SELECT starting_world FROM users WHERE id = '" + player + "'")[0][0], "3");

  Player::CompletePlacementTest();
  ASSERT_TRUE(AllSent());
  EXPECT_TRUE(Logged("Placement Completed Updated"));
  EXPECT_EQ(service->Query("SELECT placement_complete FROM users WHERE id = '" + player + "'")[0][0], "1");
  Run(1);
  EXPECT_TRUE(Loaded("WorldSelect"));
}

TEST_F(ServiceLiveTest, AWrongTokenOnTheProfileReadShowsTheSessionDialog) {
  APIUtils::setCurrentAuthToken("0123456789abcdef");
  // True here although the token is refused, so the result means that the read finished, not that
  // it succeeded.
  ASSERT_TRUE(LoadProfile());
  ExpectSessionExpired();
}

TEST_F(ServiceLiveTest, NoTokenOrSecretReachesEitherLog) {
  const std::string token = SignIn("student", 2);
  ASSERT_FALSE(token.empty());
  // The same role and index as in the sign-in above, so this is the secret of the player who is
  // signed in.
  const std::string secret = service->sheet().Find("student", 2)->secret;
  Player::SaveStageProgress(1, 2);
  ASSERT_TRUE(Await([&] { return !Prefs().HasKey(Player::kUnsentProgressKey); }));
  // The tampered token still contains the real one, so a log line that printed it would also be
  // caught by the search for token below.
  APIUtils::setCurrentAuthToken(token + "x");  // a tampered token
  ASSERT_TRUE(LoadProfile());
  ExpectSessionExpired();
  // With no lines at all the loop below would pass without having searched anything.
  ASSERT_FALSE(logLines.empty());
  for (const auto& line : logLines) {
    EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
  }
  const std::string serviceLog = service->process().Stderr();
  EXPECT_EQ(serviceLog.find(token), std::string::npos);
  EXPECT_EQ(serviceLog.find("\"" + secret + "\""), std::string::npos);
}

// A fixture of its own, because the token lifetime is an argument given to the service at its
// start and would affect every test sharing that fixture.
class ExpiredTokenTest : public svctest::LiveServiceFixture {
 protected:
  // Tokens of this service are expired as soon as they are issued.
  std::vector<std::string> ServiceArgs() override { return {"--token-lifetime", "0"}; }
};

TEST_F(ExpiredTokenTest, AnExpiredTokenShowsTheSessionDialog) {
  // The sign-in is accepted and hands out a token; the profile read with it
  // is refused as expired.
  ASSERT_FALSE(SignIn("child").empty());
  ExpectSessionExpired();
  Dialog()->OnAffirmClicked();
  Run(1);
  EXPECT_TRUE(Loaded("PlayerSelect"));
}

}  // namespace

namespace {

// Ann's unsent result must survive Bob's session on the same device, must not be credited to him,
// and must reach her own record once she signs in again.
TEST_F(ServiceLiveTest, OnASharedDeviceEachPlayersResultReachesTheirOwnRecord) {
  ASSERT_FALSE(SignIn("student", 0).empty());
  // Kept in a local because playerID changes with each sign-in.
  const std::string ann = Player::playerID;
  // Ann's result was queued while the service could not be reached.
  Prefs().SetString(Player::kUnsentProgressKey, ann + ",1,True,2%|%");
  Player::Logout();

  ASSERT_FALSE(SignIn("student", 1).empty());
  const std::string bob = Player::playerID;
  // Ann's entry is read in while Bob is signed in, so from here on the two players' results have
  // to be told apart by the id in each entry.
  Player::LoadUnsentProgress();
  Player::SaveStageProgress(1, 3);
  // Waits on the request queue, not on the stored key as other tests do: Ann's entry keeps that
  // key in place throughout Bob's session.
  ASSERT_TRUE(AllSent());
  // An entry reads player id, level, mastered, stars, and ends in %|%. Here that is Ann's level 1,
  // mastered, with 2 stars, unchanged by Bob's save.
  EXPECT_EQ(Prefs().GetString(Player::kUnsentProgressKey), ann + ",1,True,2%|%");
  const std::string sql = "SELECT user_id, level_id, mastered, stars FROM level_progress ORDER BY user_id";
  EXPECT_EQ(service->Query(sql), (std::vector<std::vector<std::string>>{{bob, "1", "1", "3"}}));

  Player::Logout();
  ASSERT_FALSE(SignIn("student", 0).empty());
  ASSERT_TRUE(Player::HasStoredProgressToSend());
  Player::LoadUnsentProgress();
  Player::SendStageProgress();
  // Ann's entry was the last one left, so now the key itself must go.
  ASSERT_TRUE(Await([&] { return !Prefs().HasKey(Player::kUnsentProgressKey); }));
  auto rows = service->Query(sql);
  // The ids are not known beforehand, so both lists are sorted the same way before they are
  // compared.
  std::sort(rows.begin(), rows.end());
  auto expected = std::vector<std::vector<std::string>>{{ann, "1", "1", "2"}, {bob, "1", "1", "3"}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rows, expected);
}

}  // namespace
