// Slowing down guessing, on a clock the test moves: a child who mistypes
// gets in at once, a script trying every code is held to a few tries.
#include <gtest/gtest.h>

#include <string>

#include "server/accounts.h"
#include "server/sqlite_storage.h"
#include "server/throttle.h"
#include "server/throttle_rules.h"
#include "tests/support/temp_dir.h"

using server::Accounts;
using server::Throttle;

namespace {

TEST(Throttle, FreeTriesThenDoublingWaitsUpToTheCapAndASuccessClears) {
  int64_t now = 1000;
  Throttle throttle([&] { return now; }, {3, 2, 60, 3600});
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

class GuessingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server::InitSecrets());
    std::string error;
    store = server::SqliteStorage::Open(dir / "marblemoor.db", error);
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
  std::unique_ptr<server::SqliteStorage> store;
  server::HashPool pool{2, 100};
  int64_t now = 1'000'000;
  std::unique_ptr<Accounts> accounts;
};

TEST_F(GuessingTest, ACorrectCodeAfterThreeWrongOnesGetsInAtOnce) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(accounts->Authenticate("kid0", "1,1,1,1").status, Accounts::SignIn::kRefused);
  EXPECT_EQ(accounts->Authenticate("kid0", "3,0,5,0").status, Accounts::SignIn::kSignedIn);
  // ... and the count starts again.
  for (int i = 0; i < 3; ++i) accounts->Authenticate("kid0", "1,1,1,1");
  EXPECT_EQ(accounts->Authenticate("kid0", "3,0,5,0").status, Accounts::SignIn::kSignedIn);
}

TEST_F(GuessingTest, AThousandWrongCodesInAMinuteAreHeldToAFewChecks) {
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

TEST_F(GuessingTest, AnUnknownUserIsSlowedDownLikeAKnownOne) {
  for (int i = 0; i < 6; ++i) accounts->Authenticate("nobody", "1,1,1,1");
  EXPECT_EQ(accounts->Authenticate("nobody", "1,1,1,1").status, Accounts::SignIn::kSlowedDown);
  for (int i = 0; i < 6; ++i) accounts->Authenticate("kid1", "1,1,1,1");
  EXPECT_EQ(accounts->Authenticate("kid1", "1,1,1,1").status, Accounts::SignIn::kSlowedDown);
}

}  // namespace
