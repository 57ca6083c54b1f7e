// The store's game operations on both engines (SQLite, and PostgreSQL when
// its server programs are installed): progress keeps the best, Marbles
// never go below 0, purchases and used items are all or nothing, attempts
// belong to their player.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/pg_storage.h"
#include "server/sqlite_storage.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/temp_dir.h"

using server::LevelProgress;
using server::OwnedItem;
using server::PurchaseDecision;
using server::SqliteStorage;
using server::UserRecord;
using testsupport::TempDir;

namespace {

// Runs each test once per engine, chosen by the parameter. Every test gets a new database with the
// players ann and bob, so balances start at 0 and nothing carries over from another test.
class GameStorage : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string error;
    if (GetParam() == "sqlite") {
      store = SqliteStorage::Open(dir / "marblemoor.db", error);
    } else {
      std::string whyNot;
      // The cluster is shared between tests because only the database needs to be new. Without a
      // cluster the test is skipped with the reason, not failed.
      testsupport::PgCluster* cluster = testsupport::PgCluster::Shared(&whyNot);
      if (!cluster) GTEST_SKIP() << whyNot;
      store = server::PgStorage::Open(cluster->NewDatabase(), error, 4);
    }
    ASSERT_TRUE(store) << error;
    // Bob is mostly the bystander: what is done to ann must not show up with him.
    for (const char* id : {"ann", "bob"}) {
      UserRecord user;
      user.id = id;
      user.username = std::string(id) + "@example.com";
      user.passwordHash = "$argon2id$not-a-real-hash";
      user.userType = "Player";
      ASSERT_TRUE(store->CreateUser(user));
    }
  }

  // The player must exist, as the result of the lookup is used unchecked.
  int64_t Balance(const std::string& id) { return store->FindUser(id)->marblesAvailable; }

  // Declared before the store and so destroyed after it: the database is closed before its folder
  // goes.
  TempDir dir;
  std::unique_ptr<server::Storage> store;
};

TEST_P(GameStorage, UserNamesAreUniqueWhateverTheLetterCase) {
  UserRecord copy;
  copy.id = "other";
  // Differs from ann's name in letter case only, and has another id, so the name alone causes the
  // refusal.
  copy.username = "ANN@Example.com";
  copy.passwordHash = "x";
  copy.userType = "Parent";
  EXPECT_FALSE(store->CreateUser(copy));
  ASSERT_TRUE(store->FindUserByUsername("Ann@EXAMPLE.com"));
  EXPECT_EQ(store->FindUserByUsername("Ann@EXAMPLE.com")->id, "ann");
  // "ann" is her id, not her user name; a lookup by name takes neither ids nor parts of names.
  EXPECT_FALSE(store->FindUserByUsername("ann"));
}

// The replacement names the hash it expects to find and does nothing when another one is stored. A
// slow re-hash therefore cannot overwrite a code that was changed while it was computing.
TEST_P(GameStorage, ARehashReplacesOnlyTheHashItWasMadeFromAndKeepsTheSessions) {
  store->CreateSession("digest-1", "ann", 100, 10'000);
  EXPECT_TRUE(store->ReplacePasswordHash("ann", "$argon2id$not-a-real-hash", "$argon2id$cheaper"));
  EXPECT_EQ(store->FindUser("ann")->passwordHash, "$argon2id$cheaper");
  EXPECT_TRUE(store->FindSession("digest-1")) << "the same secret: the device stays signed in";
  // A new code stored meanwhile (the re-hash read the old one) stays.
  store->SetPasswordHash("ann", "$argon2id$new-code");
  EXPECT_FALSE(store->ReplacePasswordHash("ann", "$argon2id$cheaper", "$argon2id$old-code-again"));
  EXPECT_EQ(store->FindUser("ann")->passwordHash, "$argon2id$new-code");
  EXPECT_FALSE(store->ReplacePasswordHash("nobody", "$argon2id$new-code", "x"));
  // Bob started with the same hash as ann, so a replacement that matched by hash alone would have
  // changed his too.
  EXPECT_EQ(store->FindUser("bob")->passwordHash, "$argon2id$not-a-real-hash");
}

TEST_P(GameStorage, ProgressKeepsTheBestOfEveryResult) {
  store->MergeProgress("ann", {{7, true, 2}});
  // A replay with 0 stars does not lower 2 stars or lose the mastery;
  // two results for one level in one send keep the better.
  store->MergeProgress("ann", {{7, false, 0}, {8, false, 1}, {8, true, 3}});
  store->MergeProgress("bob", {{7, true, 3}});
  // Mastery and stars are merged separately, each keeping its better value: for level 8 the
  // results (no, 1) and (yes, 3) become (yes, 3). The comparison also expects the list in level
  // order.
  EXPECT_EQ(store->ProgressOf("ann"), (std::vector<LevelProgress>{{7, true, 2}, {8, true, 3}}));
  EXPECT_EQ(store->ProgressOf("bob"), (std::vector<LevelProgress>{{7, true, 3}}));
}

TEST_P(GameStorage, MarblesNeverGoBelowZeroAndEarnedCountsGainsOnly) {
  EXPECT_EQ(store->AddMarbles("ann", 30), 30);
  EXPECT_EQ(store->AddMarbles("ann", -10), 20);
  // 20 - 21 would be -1, so the change is refused as a whole: no value comes back, and the balance
  // stays at 20 instead of stopping at 0.
  EXPECT_EQ(store->AddMarbles("ann", -21), std::nullopt);
  EXPECT_EQ(Balance("ann"), 20);
  // The gain of 30 counts, the later spending of 10 does not reduce it.
  EXPECT_EQ(store->FindUser("ann")->marblesEarned, 30);
  EXPECT_EQ(store->AddMarbles("nobody", 5), std::nullopt);
  EXPECT_EQ(Balance("bob"), 0);
}

TEST_P(GameStorage, APurchasePaysAndAddsOrChangesNothing) {
  store->AddMarbles("ann", 25);
  // Builds the check that Purchase calls with the current balance and items. It answers whether to
  // go ahead, what to take, and the reason for a refusal; the store itself knows no prices.
  auto costs = [](int64_t cost) {
    return [cost](int64_t balance, const std::vector<OwnedItem>&) -> PurchaseDecision {
      if (balance < cost) return {false, 0, "not enough Marbles"};
      return {true, cost, ""};
    };
  };
  EXPECT_TRUE(store->Purchase("ann", "heart", costs(10)).done);
  server::PurchaseResult second = store->Purchase("ann", "heart", costs(10));
  EXPECT_TRUE(second.done);
  // 25 - 10 - 10 leaves 5, which is too little for the third purchase.
  EXPECT_EQ(second.balance, 5);
  server::PurchaseResult refused = store->Purchase("ann", "heart", costs(10));
  EXPECT_FALSE(refused.done);
  EXPECT_EQ(refused.refusal, "not enough Marbles");
  EXPECT_EQ(Balance("ann"), 5);
  EXPECT_EQ(store->ItemsOf("ann"), (std::vector<OwnedItem>{{"heart", 2}}));
  // The check sees what the player holds inside the transaction.
  auto once = [](int64_t, const std::vector<OwnedItem>& owned) -> PurchaseDecision {
    for (const OwnedItem& item : owned) {
      if (item.itemId == "pocket") return {false, 0, "owned already"};
    }
    return {true, 0, ""};
  };
  EXPECT_TRUE(store->Purchase("ann", "pocket", once).done);
  EXPECT_EQ(store->Purchase("ann", "pocket", once).refusal, "owned already");
  // A check that throws leaves nothing behind.
  auto throwing = [](int64_t, const std::vector<OwnedItem>&) -> PurchaseDecision {
    throw std::runtime_error("boom");
  };
  EXPECT_THROW(store->Purchase("ann", "heart", throwing), std::runtime_error);
  EXPECT_EQ(store->ItemsOf("ann"), (std::vector<OwnedItem>{{"heart", 2}, {"pocket", 1}}));
  EXPECT_EQ(store->ItemsOf("bob"), std::vector<OwnedItem>{});
  EXPECT_TRUE(store->Purchase("ann", "heart", costs(0)).done);  // the store still works after a rollback
}

TEST_P(GameStorage, UsingItemsTakesAllOfThemOrNone) {
  auto free = [](int64_t, const std::vector<OwnedItem>&) { return PurchaseDecision{true, 0, ""}; };
  for (const char* id : {"heart", "heart", "star"}) store->Purchase("ann", id, free);
  // Ann holds two hearts and one star. The second star is missing, so the heart and the first star
  // must not be taken either.
  EXPECT_EQ(store->UseItems("ann", {"heart", "star", "star"}), server::UseItemsResult::kNotHeld);
  EXPECT_EQ(store->ItemsOf("ann"), (std::vector<OwnedItem>{{"heart", 2}, {"star", 1}}));
  EXPECT_EQ(store->UseItems("bob", {"heart"}), server::UseItemsResult::kNotHeld);
  EXPECT_EQ(store->UseItems("ann", {"heart", "star"}), server::UseItemsResult::kDone);
  EXPECT_EQ(store->ItemsOf("ann"), (std::vector<OwnedItem>{{"heart", 1}}));
  EXPECT_EQ(store->UseItems("ann", {"heart"}), server::UseItemsResult::kDone);
  // An item whose count reaches 0 leaves the list instead of staying with a count of 0.
  EXPECT_EQ(store->ItemsOf("ann"), std::vector<OwnedItem>{});
}

TEST_P(GameStorage, AnAttemptIsClosedOnceAndOnlyByItsPlayer) {
  server::AttemptOpening opening;
  opening.level = 7;
  opening.gameType = "Match";
  opening.bodyJson = "{}";
  store->OpenAttempt("a1", "ann", opening);
  server::AttemptClosing closing;
  closing.timeMs = 5000;
  closing.accuracy = 0.75;
  closing.countOfQuestions = 3;
  closing.hardestItemsJson = R"(["b"])";
  closing.questions = {{"a", 2, 2, 0, 1.0, 900, "[]"}, {"b", 1, 0, 1, 0.0, 400, R"([["x"]])"}};
  // Another player's attempt gives the same answer as an id that does not exist, so bob cannot
  // tell that a1 is there.
  EXPECT_EQ(store->CloseAttempt("a1", "bob", closing), server::CloseAttemptResult::kNotFound);
  EXPECT_FALSE(store->FindAttempt("a1", "bob"));
  EXPECT_EQ(store->CloseAttempt("nope", "ann", closing), server::CloseAttemptResult::kNotFound);
  EXPECT_EQ(store->CloseAttempt("a1", "ann", closing), server::CloseAttemptResult::kDone);
  // The empty closing must not replace the first one; the time of 5000 below shows that it did
  // not.
  EXPECT_EQ(store->CloseAttempt("a1", "ann", {}), server::CloseAttemptResult::kAlreadyClosed);
  auto record = store->FindAttempt("a1", "ann");
  // Stops the test if there is no closing, since the lines below read from it.
  ASSERT_TRUE(record && record->closing);
  EXPECT_EQ(record->opening.level, 7);
  EXPECT_EQ(record->closing->timeMs, 5000);
  ASSERT_EQ(record->closing->questions.size(), 2u);
  EXPECT_EQ(record->closing->questions[1].item, "b");
  EXPECT_EQ(record->closing->questions[1].incorrectSubmissionsJson, R"([["x"]])");
}

TEST_P(GameStorage, ClassCodesAreUniqueAndMembersKeepTheirOrder) {
  server::GroupRecord room{"g1", "ann", "Class", "1,2,3,4", "avatar-2", 0};
  EXPECT_TRUE(store->CreateGroup(room));
  server::GroupRecord clash{"g2", "bob", "Other", "1,2,3,4", "avatar-1", 0};
  // Same code but another id and owner, so only the code can be the reason for the refusal.
  EXPECT_FALSE(store->CreateGroup(clash));
  // Home groups have no code; any number of them may exist.
  EXPECT_TRUE(store->CreateGroup({"h1", "ann", "Home", "", "avatar-1", 0}));
  EXPECT_TRUE(store->CreateGroup({"h2", "bob", "Home", "", "avatar-1", 0}));
  store->AddGroupMember("g1", "bob");
  store->AddGroupMember("g1", "ann");
  store->AddGroupMember("g1", "bob");  // once only
  std::vector<std::string> members;
  for (const UserRecord& user : store->MembersOf("g1")) members.push_back(user.id);
  // The order is that of joining, not of names, and adding bob again neither repeats him nor moves
  // him to the end.
  EXPECT_EQ(members, (std::vector<std::string>{"bob", "ann"}));
  ASSERT_TRUE(store->FindGroupByCode("1,2,3,4"));
  EXPECT_EQ(store->FindGroupByCode("1,2,3,4")->id, "g1");
  EXPECT_FALSE(store->FindGroupByCode(""));
}

// Checking the balance and paying must be one step. If two purchases could both read the same 10
// Marbles, more than ten would succeed or the balance would go below 0.
TEST_P(GameStorage, ConcurrentPurchasesNeverSpendAMarbleTwice) {
  // 100 purchases at once with Marbles for 10 of them.
  store->AddMarbles("ann", 100);
  auto costsTen = [](int64_t balance, const std::vector<OwnedItem>&) -> PurchaseDecision {
    if (balance < 10) return {false, 0, "not enough Marbles"};
    return {true, 10, ""};
  };
  // Atomic because the threads count their successes at the same time.
  std::atomic<int> bought{0};
  std::vector<std::thread> devices;
  for (int i = 0; i < 100; ++i) {
    devices.emplace_back([&] {
      if (store->Purchase("ann", "heart", costsTen).done) ++bought;
    });
  }
  for (std::thread& device : devices) device.join();
  // Each thread tries once. Exactly ten succeed and the other ninety are refused in the normal
  // way, so a purchase lost to a clash between transactions would fail here.
  EXPECT_EQ(bought, 10);
  EXPECT_EQ(Balance("ann"), 0);
  EXPECT_EQ(store->ItemsOf("ann"), (std::vector<OwnedItem>{{"heart", 10}}));
}

TEST_P(GameStorage, ConcurrentProgressWritesKeepTheBestOfEveryLevel) {
  // Two devices of one child send 50 results at once, over five levels.
  std::vector<std::thread> devices;
  for (int i = 0; i < 50; ++i) {
    devices.emplace_back([&, i] {
      // Each send holds two levels next to each other, so sends overlap. For i = 7 they are level
      // 3, mastered, with 3 stars, and level 4, not mastered, with 1 star.
      store->MergeProgress("ann", {{1 + i % 5, i % 7 == 0, i % 4}, {1 + (i + 1) % 5, false, (i * 3) % 4}});
    });
  }
  for (std::thread& device : devices) device.join();
  // Works out the expected result one send after the other. That is valid for any order the
  // threads ran in, because the best of a set does not depend on its order.
  std::map<int64_t, LevelProgress> best;
  for (int i = 0; i < 50; ++i) {
    for (LevelProgress p : {LevelProgress{1 + i % 5, i % 7 == 0, i % 4}, LevelProgress{1 + (i + 1) % 5, false, (i * 3) % 4}}) {
      // Adds an empty result the first time a level appears and returns the existing one after
      // that.
      LevelProgress& b = best.try_emplace(p.levelId, LevelProgress{p.levelId, false, 0}).first->second;
      b.mastered = b.mastered || p.mastered;
      b.stars = std::max(b.stars, p.stars);
    }
  }
  std::vector<LevelProgress> expected;
  // The map runs through the levels in ascending order, the order expected from ProgressOf.
  for (const auto& [level, progress] : best) expected.push_back(progress);
  EXPECT_EQ(store->ProgressOf("ann"), expected);
}

// SetUp compares the value with "sqlite" and takes PostgreSQL for anything else. The value also
// becomes part of the test name, where GoogleTest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, GameStorage, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
