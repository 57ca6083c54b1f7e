#pragma once
// `marblemoor-service migrate --from sqlite:FILE --to postgresql://...`:
// moves a school's database from the embedded SQLite file to PostgreSQL,
// every table and row, in one transaction, into a database that holds no
// accounts yet; then says what it moved.
#include <filesystem>
#include <string>
#include <vector>

namespace server {

struct MigrationReport {
  bool ok = false;
  std::string text;  // what was moved, or why nothing was
};

MigrationReport MoveSqliteToPostgres(const std::filesystem::path& sqliteFile, const std::string& postgresUrl);

// The command line after "migrate"; returns the exit status.
int MigrateMain(const std::vector<std::string>& args);

}  // namespace server
