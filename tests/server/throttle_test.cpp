// Slowing down guessing, on a clock the test moves: a child who mistypes
// gets in at once, a script trying every code is held to a few tries. The
// counts live in the store, so every test runs on both engines, and two
// stores on one database (two instances of the service) count together.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "server/accounts.h"
#include "server/throttle.h"
#include "server/throttle_rules.h"
#include "tests/server/engine_store.h"
#include "tests/support/temp_dir.h"

using server::Accounts;
using server::Throttle;

namespace {

class Throttles : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    place = servertest::NewStorePlace(GetParam(), dir);
    if (!place.skipReason.empty()) GTEST_SKIP() << place.skipReason;
    std::string error;
    store = servertest::OpenStore(place, error);
    ASSERT_TRUE(store) << error;
  }

  testsupport::TempDir dir;
  servertest::StorePlace place;
  std::unique_ptr<server::Storage> store;
  int64_t now = 1000;
  server::Clock clock = [this] { return now; };
};

TEST_P(Throttles, FreeTriesThenDoublingWaitsUpToTheCapAndASuccessClears) {
  Throttle throttle(*store, clock, {3, 2, 60, 3600}, "t");
  for (int i = 0; i < 3; ++i) throttle.Failed("k");
  EXPECT_EQ(throttle.WaitFor("k"), 0);  // three free failures
  throttle.Failed("k");
  EXPECT_EQ(throttle.WaitFor("k"), 2);
  now += 2;
  EXPECT_EQ(throttle.WaitFor("k"), 0);
  throttle.Failed("k");
  EXPECT_EQ(throttle.WaitFor("k"), 4);
  for (int i = 0; i < 10; ++i) throttle.Failed("k");
  EXPECT_EQ(throttle.WaitFor("k"), 60);  // the cap
  EXPECT_EQ(throttle.WaitFor("other"), 0);  // keys are apart
  now += 3600;  // a quiet hour forgets
  EXPECT_EQ(throttle.WaitFor("k"), 0);
  throttle.Failed("k");
  EXPECT_EQ(throttle.WaitFor("k"), 0);
  for (int i = 0; i < 5; ++i) throttle.Failed("k");
  EXPECT_GT(throttle.WaitFor("k"), 0);
  throttle.Succeeded("k");
  EXPECT_EQ(throttle.WaitFor("k"), 0);
}

TEST_P(Throttles, InstancesOnOneDatabaseCountTogetherAndRulesStayApart) {
  std::string error;
  std::unique_ptr<server::Storage> other = servertest::OpenStore(place, error);
  ASSERT_TRUE(other) << error;
  const server::ThrottleRule rule{3, 2, 60, 3600};
  Throttle here(*store, clock, rule, "t"), there(*other, clock, rule, "t"), otherRule(*other, clock, rule, "u");
  // Failures spread over two instances count as one key's.
  for (int i = 0; i < 2; ++i) here.Failed("k");
  for (int i = 0; i < 2; ++i) there.Failed("k");
  EXPECT_EQ(here.WaitFor("k"), 2);
  EXPECT_EQ(there.WaitFor("k"), 2);
  EXPECT_EQ(otherRule.WaitFor("k"), 0);  // the same key under another rule
  // A success on one clears it on the other.
  there.Succeeded("k");
  EXPECT_EQ(here.WaitFor("k"), 0);

  // Failures counted at the same moment from many threads of two
  // instances are all counted.
  std::vector<std::thread> threads;
  for (int i = 0; i < 40; ++i) {
    threads.emplace_back([&, i] { (i % 2 ? here : there).Failed("burst"); });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(store->FindThrottle("t/burst")->failures, 40);
  EXPECT_EQ(here.WaitFor("burst"), 60);
}

TEST_P(Throttles, ForgottenCountsArePrunedAndTheRestKept) {
  Throttle shortMemory(*store, clock, {1, 2, 60, 100}, "short");
  Throttle longMemory(*store, clock, {1, 2, 60, 10000}, "long");
  shortMemory.Failed("a");
  longMemory.Failed("a");
  now += 100;
  store->PruneThrottles(now);
  EXPECT_FALSE(store->FindThrottle("short/a"));
  ASSERT_TRUE(store->FindThrottle("long/a"));
  EXPECT_EQ(store->FindThrottle("long/a")->failures, 1);
  // A count past its quiet time starts again even before it is pruned.
  now += 10000;
  longMemory.Failed("a");
  EXPECT_EQ(store->FindThrottle("long/a")->failures, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Throttles, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

class GuessingTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server::InitSecrets());
    const servertest::StorePlace place = servertest::NewStorePlace(GetParam(), dir);
    if (!place.skipReason.empty()) GTEST_SKIP() << place.skipReason;
    std::string error;
    store = servertest::OpenStore(place, error);
    ASSERT_TRUE(store) << error;
    accounts = std::make_unique<Accounts>(*store, pool, [this] { return now; }, 3600, server::HashCost{1, 8192});
    server::GroupRecord room{"class-1", "teacher", "Class", "1,2,3,4", "avatar-1", 0};
    server::UserRecord teacher;
    teacher.id = "teacher";
    teacher.username = "teacher@example.com";
    teacher.passwordHash = "!";
    teacher.userType = "Teacher";
    ASSERT_TRUE(store->CreateUser(teacher));
    ASSERT_TRUE(store->CreateGroup(room));
    for (int i = 0; i < 3; ++i) {
      server::UserRecord child;
      child.username = "kid" + std::to_string(i);
      child.userType = "Player";
      ASSERT_EQ(accounts->CreateAccount(child, "3,0,5," + std::to_string(i)), Accounts::Create::kCreated);
      store->AddGroupMember("class-1", child.id);
    }
  }

  testsupport::TempDir dir;
  std::unique_ptr<server::Storage> store;
  server::HashPool pool{2, 100};
  int64_t now = 1'000'000;
  std::unique_ptr<Accounts> accounts;
};

TEST_P(GuessingTest, ACorrectCodeAfterThreeWrongOnesGetsInAtOnce) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(accounts->Authenticate("kid0", "1,1,1,1").status, Accounts::SignIn::kRefused);
  EXPECT_EQ(accounts->Authenticate("kid0", "3,0,5,0").status, Accounts::SignIn::kSignedIn);
  // ... and the count starts again.
  for (int i = 0; i < 3; ++i) accounts->Authenticate("kid0", "1,1,1,1");
  EXPECT_EQ(accounts->Authenticate("kid0", "3,0,5,0").status, Accounts::SignIn::kSignedIn);
}

TEST_P(GuessingTest, AThousandWrongCodesInAMinuteAreHeldToAFewChecks) {
  // A script sends 1,000 wrong codes against one class within a minute,
  // spread over its players.
  int checked = 0, slowed = 0;
  for (int i = 0; i < 1000; ++i) {
    now = 1'000'000 + i * 60 / 1000;
    auto result = accounts->Authenticate("kid" + std::to_string(i % 3), "9,9,9," + std::to_string(i % 10));
    if (result.status == Accounts::SignIn::kSlowedDown) {
      ++slowed;
      EXPECT_GT(result.retryAfter, 0);
    } else {
      ++checked;
      EXPECT_EQ(result.status, Accounts::SignIn::kRefused);
    }
  }
  EXPECT_LE(checked, 30) << "codes actually checked in the minute";
  EXPECT_EQ(checked + slowed, 1000);
  // While slowed, even the right code waits: nothing is checked.
  EXPECT_EQ(accounts->Authenticate("kid0", "3,0,5,0").status, Accounts::SignIn::kSlowedDown);

  // At the longest wait one player's code can be tried every 10 minutes:
  // 144 tries a day, so the average 648 tries for a four-picture code of
  // six pictures take days.
  const server::ThrottleRule rule = server::kUserThrottle;
  EXPECT_GE(rule.longestWait, 600);
  EXPECT_GT((1296.0 / 2) / (24.0 * 3600 / static_cast<double>(rule.longestWait)), 4.0);
}

// A script that waits out every pause (it sends its next code the moment
// the Retry-After of the last answer ends) for a whole day, with codes of
// the right shape, against `players` of the class at once; returns how
// many codes were checked.
int ChecksInADay(Accounts& accounts, int64_t& now, int players) {
  const int64_t end = now + 24 * 3600;
  std::vector<int64_t> freeAt(static_cast<size_t>(players), now);
  int checked = 0, next = 0;
  while (true) {
    const size_t kid = static_cast<size_t>(std::min_element(freeAt.begin(), freeAt.end()) - freeAt.begin());
    now = std::max(now, freeAt[kid]);
    if (now >= end) return checked;
    // Every code but the right ones ("3,0,5,i"), in turn.
    std::string code;
    do {
      const int n = next++ % 1296;
      code = std::to_string(n / 216) + "," + std::to_string(n / 36 % 6) + "," + std::to_string(n / 6 % 6) + "," +
             std::to_string(n % 6);
    } while (code.starts_with("3,0,5,"));
    const Accounts::SignInResult result = accounts.Authenticate("kid" + std::to_string(kid), code);
    if (result.status == Accounts::SignIn::kSlowedDown) {
      freeAt[kid] = now + result.retryAfter;
    } else {
      EXPECT_EQ(result.status, Accounts::SignIn::kRefused) << code;
      ++checked;
    }
  }
}

TEST_P(GuessingTest, AScriptThatWaitsOutEveryPauseChecksAFewCodesADay) {
  // One player: five free tries, nine doubling waits (2 s to 512 s, 17
  // minutes), then one try every 10 minutes: 157 in the day.
  const int onePlayer = ChecksInADay(*accounts, now, 1);
  EXPECT_GT(onePlayer, 100);
  EXPECT_LE(onePlayer, 160);
  // So a day finds a given code with a chance of about one in eight.
  EXPECT_LT(onePlayer / 1296.0, 0.125);

  // Spread over the class the class's own count holds the total about as
  // low (30 free, then the same waits: 182): more players do not mean many
  // more tries.
  now += 24 * 3600;
  const int wholeClass = ChecksInADay(*accounts, now, 3);
  EXPECT_LE(wholeClass, 190);
}

TEST_P(GuessingTest, AnUnknownUserIsSlowedDownLikeAKnownOne) {
  for (int i = 0; i < 6; ++i) accounts->Authenticate("nobody", "1,1,1,1");
  EXPECT_EQ(accounts->Authenticate("nobody", "1,1,1,1").status, Accounts::SignIn::kSlowedDown);
  for (int i = 0; i < 6; ++i) accounts->Authenticate("kid1", "1,1,1,1");
  EXPECT_EQ(accounts->Authenticate("kid1", "1,1,1,1").status, Accounts::SignIn::kSlowedDown);
}

INSTANTIATE_TEST_SUITE_P(Engines, GuessingTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
