/*
 * Opens database files through SqliteStorage, with the built-in migrations or with small made-up
 * lists, and checks what is left in the file afterwards. Two helpers read the schema version and
 * the tables over a separate read-only connection, so the checks do not rest on what the store
 * says about itself. A failed open gives an empty pointer and a reason in the error text, and both
 * are tested. Each test works in its own temporary folder.
 */
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/schema.h"
#include "server/sqlite_storage.h"
#include "tests/support/temp_dir.h"

using server::Migration;
using server::SqliteStorage;
using testsupport::TempDir;

namespace {

// Reads the version number SQLite keeps in the file. Read-only mode means that a missing file is
// not created by looking; no statement can be prepared then, no row comes back and the result is
// -1.
int UserVersion(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
  int version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
  // The statement has to go before the connection: sqlite3_close refuses to close while one is
  // open.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return version;
}

// Looks the name up in SQLite's own table list, passing it as a bound value. False can also mean
// that the file could not be opened.
bool TableExists(const std::filesystem::path& file, const std::string& table) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &stmt, nullptr);
  sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  bool found = sqlite3_step(stmt) == SQLITE_ROW;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return found;
}

TEST(SqliteStorage, AFreshFileGetsTheWholeSchemaAndKeepsValuesAcrossOpens) {
  TempDir dir;
  const auto file = dir / "marblemoor.db";
  const int latest = static_cast<int>(server::SchemaMigrations().size());
  {
    std::string error;
    auto storage = SqliteStorage::Open(file, error);
    ASSERT_TRUE(storage) << error;
    EXPECT_EQ(storage->SchemaVersion(), latest);
    // A key that was never stored gives no value at all, which differs from an empty one.
    EXPECT_EQ(storage->GetSetting("created_at"), std::nullopt);
    storage->PutSetting("created_at", "2026-01-01T00:00:00Z");
    storage->PutSetting("created_at", "2026-01-02T00:00:00Z");  // replaces
  }
  // The first store is closed by now, so the version and the setting below come from the file and
  // not from its memory.
  EXPECT_EQ(UserVersion(file), latest);
  std::string error;
  auto again = SqliteStorage::Open(file, error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->SchemaVersion(), latest);
  EXPECT_EQ(again->GetSetting("created_at"), "2026-01-02T00:00:00Z");
}

TEST(SqliteStorage, ValuesAreStoredAsTheyAreNotRunAsSql) {
  TempDir dir;
  std::string error;
  auto storage = SqliteStorage::Open(dir / "db", error);
  ASSERT_TRUE(storage) << error;
  // Each text serves as key and as value. The length 10 covers "nul", the zero byte and "inside";
  // without it the literal would end after three characters.
  const std::vector<std::string> texts = {"x'); DROP TABLE service_settings; --", "\"quoted\"", "?1", "",
                                          std::string("nul\0inside", 10), "caf\xc3\xa9"};
  for (const auto& text : texts) storage->PutSetting(text, text + "!");
  // Reading starts after all writes, so two keys that were mistaken for one another would show as
  // an overwritten value.
  for (const auto& text : texts) EXPECT_EQ(storage->GetSetting(text), text + "!");
  EXPECT_TRUE(TableExists(dir / "db", "service_settings"));
}

TEST(SqliteStorage, MigrationsRunInOrderFromTheRecordedVersion) {
  TempDir dir;
  const auto file = dir / "db";
  const std::vector<Migration> first = {
      {1, "one", "CREATE TABLE a (x INTEGER); INSERT INTO a VALUES (1);"},
  };
  // Step 2 copies a row that step 1 inserted and step 3 alters the table of step 1, so they work
  // only in this order. Running step 1 again would fail, because table a exists.
  const std::vector<Migration> upgraded = {
      first[0],
      {2, "two", "CREATE TABLE b (y TEXT); INSERT INTO b SELECT 'from a ' || x FROM a;"},
      {3, "three", "ALTER TABLE a ADD COLUMN z TEXT DEFAULT 'zed';"},
  };
  std::string error;
  // The store is a temporary and closes at the end of this statement, leaving a file at version 1
  // for the next open to upgrade.
  ASSERT_TRUE(SqliteStorage::Open(file, error, first)) << error;
  EXPECT_EQ(UserVersion(file), 1);
  auto storage = SqliteStorage::Open(file, error, upgraded);
  ASSERT_TRUE(storage) << error;
  EXPECT_EQ(storage->SchemaVersion(), 3);
  storage.reset();
  EXPECT_EQ(UserVersion(file), 3);
  EXPECT_TRUE(TableExists(file, "a"));
  EXPECT_TRUE(TableExists(file, "b"));
}

TEST(SqliteStorage, AFailingMigrationLeavesTheDatabaseAtTheLastGoodVersion) {
  TempDir dir;
  const auto file = dir / "db";
  // The second step creates half and then fails on the existing table a. Half has to vanish again
  // while step 1 stays, so a step is undone as a whole but without touching the ones before it.
  const std::vector<Migration> steps = {
      {1, "one", "CREATE TABLE a (x INTEGER);"},
      {2, "broken", "CREATE TABLE half (y INTEGER); CREATE TABLE a (x INTEGER);"},
  };
  std::string error;
  EXPECT_FALSE(SqliteStorage::Open(file, error, steps));
  EXPECT_NE(error.find("migration to schema version 2 (broken) failed"), std::string::npos) << error;
  EXPECT_EQ(UserVersion(file), 1);
  EXPECT_TRUE(TableExists(file, "a"));
  EXPECT_FALSE(TableExists(file, "half"));
}

TEST(SqliteStorage, RefusesDatabasesItCannotUse) {
  TempDir dir;
  std::string error;
  // Written by a newer service.
  {
    // The steps do nothing but raise the recorded version.
    const std::vector<Migration> newer = {{1, "one", "SELECT 1;"}, {2, "two", "SELECT 1;"}};
    ASSERT_TRUE(SqliteStorage::Open(dir / "newer.db", error, newer)) << error;
  }
  const std::vector<Migration> older = {{1, "one", "SELECT 1;"}};
  EXPECT_FALSE(SqliteStorage::Open(dir / "newer.db", error, older));
  EXPECT_NE(error.find("schema version 2 is newer than this service knows (1)"), std::string::npos) << error;
  EXPECT_EQ(UserVersion(dir / "newer.db"), 2);

  dir.Write("text.db", "plain text, certainly not an SQLite database file of any kind");
  EXPECT_FALSE(SqliteStorage::Open(dir / "text.db", error));
  EXPECT_NE(error.find("not a database"), std::string::npos) << error;

  // SQLite can create a missing file but not the folders above it.
  EXPECT_FALSE(SqliteStorage::Open(dir / "no" / "such" / "folder.db", error));
  EXPECT_NE(error.find("cannot open database"), std::string::npos) << error;

  // Versions must follow one another without a gap; a jump from 1 to 3 is refused.
  const std::vector<Migration> gap = {{1, "one", "SELECT 1;"}, {3, "three", "SELECT 1;"}};
  EXPECT_FALSE(SqliteStorage::Open(dir / "gap.db", error, gap));
  EXPECT_NE(error.find("out of order"), std::string::npos) << error;
}

}  // namespace
