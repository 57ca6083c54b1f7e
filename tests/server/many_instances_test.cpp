// Several instances of the service on one PostgreSQL database, as a
// district runs them: concurrent writes of one child keep the best of every
// level, an instance killed mid-request loses nothing another acknowledged,
// and a database restart under load is answered with 503 and survived.
// Skipped where PostgreSQL's server programs are not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <latch>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game_client.h"
#include "tests/support/pg_cluster.h"

using namespace std::chrono_literals;
using nlohmann::json;
using servertest::Answer;
using servertest::GameService;

namespace {

constexpr int kLevels = 7;  // of the fixture content

json AttemptOpening(int level) {
  return {{"level", level},
          {"version", 1},
          {"gameType", "Match"},
          {"answerType", "Letter"},
          {"isPlacementTest", false},
          {"answerContents", {{"hasAudio", true}, {"hasText", false}, {"hasImage", true}, {"hasPhoneme", false}}},
          {"optionContents", {{"hasAudio", true}, {"hasText", true}, {"hasImage", false}, {"hasPhoneme", false}}}};
}

// Writers on one instance until stopped, keeping what each answer said.
class Writers {
 public:
  struct Tally {
    std::vector<std::string> acknowledged;  // attempt ids answered 200
    // The best stars answered 200, by player and level.
    std::map<std::pair<std::string, int>, int> bestStars;
    int unavailable = 0;                    // 503 with a JSON message
    int noAnswer = 0;                       // the connection failed
    std::vector<std::string> unexpected;    // anything else
  };

  // Every other write is a stage result of the same children (progress
  // rows locked by both instances at once).
  Writers(GameService& service, int port, const std::vector<std::pair<std::string, std::string>>& players,
          int threads) {
    for (int t = 0; t < threads; ++t) {
      threads_.emplace_back([this, &service, port, player = players[t % players.size()], t] {
        const auto& [token, id] = player;
        for (int i = 0; !stop_; ++i) {
          const int level = 1 + (t + i) % kLevels, stars = (t * 5 + i) % 4;
          const bool progress = i % 2 == 1;
          Answer answer =
              progress ? service.CallAt(port, "PUT", "/user/progressNoResponse", token,
                                        json::array({{{"playerID", id}, {"level", level}, {"isMastered", false},
                                                      {"stars", stars}}})
                                            .dump())
                       : service.CallAt(port, "POST", "/stageAttempt", token, AttemptOpening(level).dump());
          std::lock_guard lock(mutex_);
          if (answer.status == 200 && progress) {
            int& best = tally_.bestStars[{id, level}];
            best = std::max(best, stars);
          } else if (answer.status == 200 && answer.body.is_object() && answer.body["_id"].is_string()) {
            tally_.acknowledged.push_back(answer.body["_id"]);
          } else if (answer.status == 503 && answer.body.is_object() && answer.body["message"].is_string()) {
            ++tally_.unavailable;
          } else if (answer.status == 0) {
            ++tally_.noAnswer;
          } else {
            tally_.unexpected.push_back(std::to_string(answer.status) + " " + answer.text);
          }
          changed_.notify_all();
        }
      });
    }
  }
  ~Writers() { Stop(); }

  // Waits (at most a minute) until the tally satisfies `done`.
  bool WaitFor(const std::function<bool(const Tally&)>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 60s, [&] { return done(tally_); });
  }
  Tally Stop() {
    stop_ = true;
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
    std::lock_guard lock(mutex_);
    return tally_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  Tally tally_;
  std::vector<std::thread> threads_;
};

class ManyInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!service.skipReason().empty()) GTEST_SKIP() << service.skipReason();
    ASSERT_TRUE(service.ok()) << service.Problem();
    peer = service.StartPeer();
    ASSERT_GT(peer, 0) << service.peer(0).Stderr();
    for (size_t n = 0; n < 4; ++n) {
      tokens.push_back(service.SignIn("student", n));
      ASSERT_FALSE(tokens.back().empty());
      players.emplace_back(tokens.back(), service.Call("GET", "/user", tokens.back()).body["_id"]);
    }
  }

  // What reached the store for the first student: level -> (mastered, stars).
  std::map<int, std::pair<bool, int>> StoredProgress(const std::string& token) {
    const std::string id = service.Call("GET", "/user", token).body["_id"];
    std::map<int, std::pair<bool, int>> stored;
    for (const auto& row :
         service.Query("SELECT level_id, mastered, stars FROM level_progress WHERE user_id = '" + id + "'")) {
      stored[std::stoi(row[0])] = {row[1] == "1", std::stoi(row[2])};
    }
    return stored;
  }
  void ExpectKept(const std::vector<const Writers::Tally*>& tallies);

  GameService service{{}, "postgresql"};
  int peer = 0;
  std::vector<std::string> tokens;
  std::vector<std::pair<std::string, std::string>> players;  // (token, id)
};

// Every acknowledged write is in the store: each attempt, and for each
// player and level at least the best stars answered 200.
void ManyInstances::ExpectKept(const std::vector<const Writers::Tally*>& tallies) {
  std::set<std::string> attempts;
  for (const auto& row : service.Query("SELECT id FROM stage_attempts")) attempts.insert(row[0]);
  std::map<std::pair<std::string, int>, int> stars;
  for (const auto& row : service.Query("SELECT user_id, level_id, stars FROM level_progress")) {
    stars[{row[0], std::stoi(row[1])}] = std::stoi(row[2]);
  }
  size_t checked = 0;
  for (const Writers::Tally* tally : tallies) {
    for (const std::string& acknowledged : tally->acknowledged) {
      EXPECT_TRUE(attempts.count(acknowledged)) << acknowledged;
      ++checked;
    }
    for (const auto& [key, best] : tally->bestStars) {
      EXPECT_GE(stars[key], best) << key.first << " level " << key.second;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0u);
}

TEST_F(ManyInstances, FiftyProgressWritesOfOneChildOnTwoInstancesKeepTheBestOfEveryLevel) {
  const std::string token = tokens[0];
  const std::string id = service.Call("GET", "/user", token).body["_id"];
  // Write t sends every level; the best stars of level L (3) come from one
  // write only, mastery from one other, and level 7 never gets more than 2.
  auto stars = [](int t, int level) { return level < kLevels && t == (7 * level) % 50 ? 3 : t % 3; };
  auto mastered = [](int t, int level) { return t == (11 * level + 3) % 50; };
  std::latch start(50);
  std::vector<int> statuses(50);
  std::vector<std::thread> writers;
  for (int t = 0; t < 50; ++t) {
    writers.emplace_back([&, t] {
      json entries = json::array();
      for (int level = 1; level <= kLevels; ++level) {
        entries.push_back({{"playerID", id}, {"level", level}, {"isMastered", mastered(t, level)}, {"stars", stars(t, level)}});
      }
      start.arrive_and_wait();
      statuses[t] = service.CallAt(t % 2 ? peer : service.port(), "PUT", "/user/progressNoResponse", token,
                                   entries.dump()).status;
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 50);

  std::map<int, std::pair<bool, int>> expected;
  for (int level = 1; level <= kLevels; ++level) {
    for (int t = 0; t < 50; ++t) {
      auto& [best, most] = expected[level];
      best = best || mastered(t, level);
      most = std::max(most, stars(t, level));
    }
  }
  EXPECT_EQ(expected[1], std::make_pair(true, 3));
  EXPECT_EQ(expected[kLevels].second, 2);
  EXPECT_EQ(StoredProgress(token), expected);
  // Both instances answer what the store holds.
  EXPECT_EQ(service.CallAt(peer, "GET", "/stage/world/1", token).body[0]["starsEarned"], 3);
}

TEST_F(ManyInstances, AnInstanceKilledMidRequestLosesNothingTheOtherAcknowledged) {
  Writers doomed(service, service.port(), players, 8);
  Writers survivor(service, peer, players, 8);
  ASSERT_TRUE(doomed.WaitFor([](const Writers::Tally& t) { return t.acknowledged.size() >= 40; }));
  // Killed with requests of the same children in flight on both instances.
  service.Kill();
  size_t before = 0;
  ASSERT_TRUE(survivor.WaitFor([&](const Writers::Tally& t) {
    if (before == 0) before = t.acknowledged.size();
    return t.acknowledged.size() >= before + 40;
  }));
  const Writers::Tally gone = doomed.Stop(), kept = survivor.Stop();
  EXPECT_GT(gone.noAnswer, 0);  // its writers saw it die
  EXPECT_EQ(kept.unexpected, std::vector<std::string>{});
  EXPECT_EQ(kept.unavailable + kept.noAnswer, 0);

  ExpectKept({&gone, &kept});
  // An unanswered write either happened whole or not at all: no row is
  // half there (each opening is one row with its body).
  EXPECT_EQ(service.Query("SELECT COUNT(*) FROM stage_attempts WHERE opening_json = '' OR user_id = ''"),
            (std::vector<std::vector<std::string>>{{"0"}}));
}

TEST_F(ManyInstances, APostgresqlRestartUnderLoadIsAnswered503AndNoAcknowledgedWriteIsLost) {
  testsupport::PgCluster* cluster = testsupport::PgCluster::Shared();
  ASSERT_TRUE(cluster);
  Writers first(service, service.port(), players, 4);
  Writers second(service, peer, players, 4);
  auto acknowledged = [](size_t n) { return [n](const Writers::Tally& t) { return t.acknowledged.size() >= n; }; };
  ASSERT_TRUE(first.WaitFor(acknowledged(20)));
  ASSERT_TRUE(second.WaitFor(acknowledged(20)));

  ASSERT_TRUE(cluster->StopServer());
  // While it is down both instances say so, with a message.
  auto unavailable = [](const Writers::Tally& t) { return t.unavailable >= 10; };
  ASSERT_TRUE(first.WaitFor(unavailable));
  ASSERT_TRUE(second.WaitFor(unavailable));
  Answer health = service.Call("GET", "/health");
  EXPECT_EQ(health.status, 503) << health.text;
  EXPECT_TRUE(health.body.is_object() && health.body["message"].is_string()) << health.text;

  ASSERT_TRUE(cluster->StartServer());
  // They reconnect by themselves: writes are acknowledged again.
  size_t firstBefore = 0, secondBefore = 0;
  ASSERT_TRUE(first.WaitFor([&](const Writers::Tally& t) {
    if (firstBefore == 0) firstBefore = t.acknowledged.size();
    return t.acknowledged.size() >= firstBefore + 20;
  }));
  ASSERT_TRUE(second.WaitFor([&](const Writers::Tally& t) {
    if (secondBefore == 0) secondBefore = t.acknowledged.size();
    return t.acknowledged.size() >= secondBefore + 20;
  }));
  const Writers::Tally a = first.Stop(), b = second.Stop();
  for (const Writers::Tally* tally : {&a, &b}) {
    EXPECT_EQ(tally->unexpected, std::vector<std::string>{});
    EXPECT_EQ(tally->noAnswer, 0);
  }
  EXPECT_EQ(service.Call("GET", "/health").status, 200);
  EXPECT_EQ(service.CallAt(peer, "GET", "/health").status, 200);
  ExpectKept({&a, &b});
}

}  // namespace
