// Moving a school from the SQLite file to PostgreSQL keeps every star,
// Marble, item, attempt and class, and refuses a database in use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/migrate.h"
#include "server/pg_storage.h"
#include "server/sqlite_storage.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/temp_dir.h"

namespace {

using server::LevelProgress;
using server::OwnedItem;

// Fills an SQLite school with one user and at least one row of each kind, moves it, then reads it
// back through PgStorage and compares. It skips, rather than fails, when no PostgreSQL cluster can
// be had, and whyNot carries the reason.
TEST(Migrate, EverythingOfASchoolMovesToPostgresql) {
  std::string whyNot;
  testsupport::PgCluster* cluster = testsupport::PgCluster::Shared(&whyNot);
  if (!cluster) GTEST_SKIP() << whyNot;
  testsupport::TempDir dir;
  const auto file = dir / "marblemoor.db";
  {
    // The storage object lives only inside this block, so it is released before
    // MoveSqliteToPostgres opens the same file.
    std::string error;
    auto school = server::SqliteStorage::Open(file, error);
    ASSERT_TRUE(school) << error;
    server::UserRecord ann;
    ann.id = "ann";
    ann.username = "Ann";
    ann.passwordHash = "$argon2id$hash";
    ann.userType = "Player";
    ann.startingWorld = 3;
    ASSERT_TRUE(school->CreateUser(ann));
    school->MergeProgress("ann", {{1, true, 3}, {2, false, 1}});
    // The two balances must end up different, or a move that mixed them up would pass: 40 Marbles
    // are added and the purchase below takes 10, so 30 are available while 40 stay earned.
    school->AddMarbles("ann", 40);
    school->Purchase("ann", "heart", [](int64_t, const std::vector<OwnedItem>&) {
      return server::PurchaseDecision{true, 10, ""};
    });
    server::AttemptOpening opening;
    opening.level = 1;
    opening.gameType = "Match";
    opening.bodyJson = "{}";
    // Two attempts start from the same opening and only one is closed, so the move is checked both
    // with and without a closing.
    school->OpenAttempt("open-one", "ann", opening);
    school->OpenAttempt("closed-one", "ann", opening);
    server::AttemptClosing closing;
    closing.timeMs = 900;
    closing.accuracy = 0.5;
    closing.questions = {{"a", 2, 1, 1, 0.5, 700, R"([["b"]])"}};
    school->CloseAttempt("closed-one", "ann", closing);
    ASSERT_TRUE(school->CreateGroup({"g1", "ann", "Room 1", "1,2,3,4", "avatar-2", 5}));
    school->AddGroupMember("g1", "ann");
    school->LogUsage("ann", "LOGGED_IN", 7, 1000);
    school->PutSetting("created_at", "2026-09-01T08:00:00Z");
  }
  const std::string url = cluster->NewDatabase();
  server::MigrationReport report = server::MoveSqliteToPostgres(file, url);
  ASSERT_TRUE(report.ok) << report.text;
  // The counts follow from the data above: two merged levels give 2 progress rows, and the single
  // question of the closed attempt gives 1.
  EXPECT_NE(report.text.find("level_progress: 2 rows"), std::string::npos) << report.text;
  EXPECT_NE(report.text.find("attempt_questions: 1 rows"), std::string::npos) << report.text;

  std::string error;
  auto moved = server::PgStorage::Open(url, error, 2);
  ASSERT_TRUE(moved) << error;
  EXPECT_EQ(moved->ProgressOf("ann"), (std::vector<LevelProgress>{{1, true, 3}, {2, false, 1}}));
  auto ann = moved->FindUserByUsername("ann");
  ASSERT_TRUE(ann);
  EXPECT_EQ(ann->marblesAvailable, 30);
  EXPECT_EQ(ann->marblesEarned, 40);
  EXPECT_EQ(ann->startingWorld, 3);
  EXPECT_EQ(ann->passwordHash, "$argon2id$hash");
  EXPECT_EQ(moved->ItemsOf("ann"), (std::vector<OwnedItem>{{"heart", 1}}));
  auto closed = moved->FindAttempt("closed-one", "ann");
  // The closing is optional, so both levels are asserted before the expectations below reach
  // through them.
  ASSERT_TRUE(closed && closed->closing);
  EXPECT_EQ(closed->closing->questions.at(0).incorrectSubmissionsJson, R"([["b"]])");
  EXPECT_DOUBLE_EQ(closed->closing->accuracy, 0.5);
  auto open = moved->FindAttempt("open-one", "ann");
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->closing);
  ASSERT_TRUE(moved->FindGroupByCode("1,2,3,4"));
  EXPECT_EQ(moved->MembersOf("g1").size(), 1u);
  EXPECT_EQ(moved->GetSetting("created_at"), "2026-09-01T08:00:00Z");
  moved->LogUsage("ann", "after the move", 8, 1000);  // numbering goes on

  // A second move into the same database is refused and changes nothing.
  server::MigrationReport again = server::MoveSqliteToPostgres(file, url);
  EXPECT_FALSE(again.ok);
  EXPECT_NE(again.text.find("holds accounts already"), std::string::npos) << again.text;
  // Still the two levels of the first move, neither doubled nor removed.
  EXPECT_EQ(moved->ProgressOf("ann").size(), 2u);
  // A missing source file must fail too. The target is a fresh database, so the refusal cannot
  // come from accounts already there.
  EXPECT_FALSE(server::MoveSqliteToPostgres(dir / "missing.db", cluster->NewDatabase()).ok);
}

}  // namespace
