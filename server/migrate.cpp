/*
 * Copies the listed tables row by row from a SQLite file into PostgreSQL. MigrateMain checks the
 * two addresses and prints the report; MoveSqliteToPostgres opens both ends, refuses a target with
 * users, then reads each table's columns from the source and builds its SELECT and INSERT from
 * them. One transaction spans the copying, so a StorageError on the way leaves the target as it
 * was.
 */
#include "server/migrate.h"

#include <cstdio>

#include "server/pg_storage.h"
#include "server/sqlite_statement.h"
#include "server/sqlite_storage.h"

namespace server {
namespace {

// Tables in an order that keeps every reference valid while rows arrive.
constexpr const char* kTables[] = {"service_settings", "users",          "sessions",        "level_progress",
                                   "player_items",     "world_mastery",  "stage_attempts",  "attempt_questions",
                                   "groups",           "group_members",  "card_keys",       "password_resets",
                                   "usage_log",        "throttle_counts"};

// Gives the column names in table order; field 1 of each table_info row is the name. The table
// name is pasted into the SQL, so pass only names from kTables.
std::vector<std::string> Columns(sqlite3* db, const std::string& table) {
  std::vector<std::string> columns;
  sqlite::Statement info(db, ("PRAGMA table_info(" + table + ")").c_str());
  while (info.Step()) columns.push_back(info.Text(1));
  return columns;
}

}  // namespace

MigrationReport MoveSqliteToPostgres(const std::filesystem::path& sqliteFile, const std::string& postgresUrl) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(sqliteFile, ec)) return {false, "there is no database " + sqliteFile.string()};
  std::string error;
  // Both ends at the newest schema first.
  if (!SqliteStorage::Open(sqliteFile, error)) return {false, error};
  if (!PgStorage::Open(postgresUrl, error, 1)) return {false, error};
  sqlite3* source = nullptr;
  if (sqlite3_open_v2(sqliteFile.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite may hand back a handle even when opening fails, and it still has to be closed;
    // closing null does nothing.
    sqlite3_close(source);
    return {false, "cannot read " + sqliteFile.string()};
  }
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(source, sqlite3_close);
  pg::Connection target(postgresUrl);
  if (std::string problem = target.Open(); !problem.empty()) return {false, "cannot connect: " + problem};
  try {
    if (target.Exec("SELECT COUNT(*) FROM users").Int64(0, 0) > 0) {
      return {false, "the PostgreSQL database holds accounts already; move into an empty one"};
    }
    std::string report = "moved from " + sqliteFile.string() + ":\n";
    // Declared after target, so it is destroyed first and can still roll back over the open
    // connection.
    pg::Transaction transaction(target);
    // Settings made by the target's own start (created_at) give way to the school's.
    target.Exec("DELETE FROM service_settings");
    for (const char* table : kTables) {
      const std::vector<std::string> columns = Columns(source, table);
      std::string names, places;
      // Columns id and name give "id, name" and "$1, $2"; the same order serves the SELECT, so
      // field i of a row fills placeholder i + 1.
      for (size_t i = 0; i < columns.size(); ++i) {
        names += (i ? ", " : "") + columns[i];
        places += (i ? ", $" : "$") + std::to_string(i + 1);
      }
      const std::string insert = std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + places + ")";
      sqlite::Statement rows(source, (std::string("SELECT ") + names + " FROM " + table).c_str());
      int64_t moved = 0;
      while (rows.Step()) {
        std::vector<pg::Param> values;
        for (size_t i = 0; i < columns.size(); ++i) {
          // Values travel as text and PostgreSQL converts them to the column's type. NULL is
          // passed on as NULL, so it stays distinct from an empty text.
          values.push_back(rows.IsNull(static_cast<int>(i)) ? pg::Param::Null() : pg::Param(rows.Text(static_cast<int>(i))));
        }
        target.Exec(insert, values);
        ++moved;
      }
      report += "  " + std::string(table) + ": " + std::to_string(moved) + " rows\n";
    }
    // New usage rows number on from the moved ones.
    target.Exec("SELECT setval(pg_get_serial_sequence('usage_log', 'id'), COALESCE((SELECT MAX(id) FROM usage_log), 0) + 1, false)");
    transaction.Commit();
    return {true, report};
  } catch (const StorageError& e) {
    return {false, std::string("nothing was moved: ") + e.what()};
  }
}

int MigrateMain(const std::vector<std::string>& args) {
  std::string from, to;
  // Flags and values are read in pairs from index 1; a last flag without a value is not read, and
  // its address stays empty and fails the check below.
  for (size_t i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--from") from = args[i + 1];
    if (args[i] == "--to") to = args[i + 1];
  }
  if (!from.starts_with("sqlite:") || !(to.starts_with("postgresql://") || to.starts_with("postgres://"))) {
    std::fprintf(stderr, "usage: marblemoor-service migrate --from sqlite:FILE --to postgresql://...\n");
    return 2;
  }
  MigrationReport report = MoveSqliteToPostgres(from.substr(7), to);
  std::fputs(report.text.c_str(), report.ok ? stdout : stderr);
  // A success report ends its last line itself; error texts do not.
  if (!report.ok) std::fputc('\n', stderr);
  return report.ok ? 0 : 1;
}

}  // namespace server
