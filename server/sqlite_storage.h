#pragma once
// Storage in one SQLite file. One connection, serialised by a mutex, shared
// by the worker threads. Every statement is prepared with bound values.
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "server/schema.h"
#include "server/storage.h"

struct sqlite3;

namespace server {

class SqliteStorage final : public Storage {
 public:
  // Opens or creates the database file and brings its schema up to date.
  // On failure returns null and sets `error` to a sentence for the operator.
  static std::unique_ptr<SqliteStorage> Open(const std::filesystem::path& file, std::string& error,
                                             std::span<const Migration> migrations = SchemaMigrations());
  ~SqliteStorage() override;

  int SchemaVersion() const override { return schemaVersion_; }
  std::optional<std::string> GetSetting(const std::string& key) override;
  void PutSetting(const std::string& key, const std::string& value) override;

 private:
  explicit SqliteStorage(sqlite3* db) : db_(db) {}
  std::string Migrate(std::span<const Migration> migrations);

  sqlite3* db_;
  std::mutex mutex_;
  int schemaVersion_ = 0;
};

}  // namespace server
