/*
 * Opens the database, brings its schema up to date and lends out the connections that the storage
 * methods work on. Open prepares one writing connection, migrates on it and then adds four
 * read-only connections; a failure on the way fills the error text and returns null. Writers lock
 * mutex_ and share the writing connection and its statement cache, while plain reads borrow a
 * connection from AnyReader, each with its own lock and cache. Migration takes no lock, because
 * nobody else has the object until Open returns.
 */
#include "server/sqlite_storage.h"

#include "server/sqlite_statement.h"

namespace server {
namespace {

using sqlite::Statement;

// Runs statements that take no values (schema text, pragmas).
std::string Exec(sqlite3* db, std::string_view sql) {
  char* message = nullptr;
  // A string_view need not end in a zero byte, which sqlite3_exec requires.
  std::string text(sql);
  if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
  std::string error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return error;
}

// A new database reports 0, which makes Migrate run every step.
int ReadUserVersion(sqlite3* db) {
  Statement statement(db, "PRAGMA user_version");
  return statement.Step() ? statement.Int(0) : 0;
}

}  // namespace

std::unique_ptr<SqliteStorage> SqliteStorage::Open(const std::filesystem::path& file, std::string& error,
                                                   std::span<const Migration> migrations) {
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use it at
  // once; mutex_ sees to that.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = "cannot open database " + file.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // SQLite usually hands back a handle even when opening fails, and it has to be closed; closing
    // null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // From here the storage owns the handle, and every early return closes it through the
  // destructor.
  std::unique_ptr<SqliteStorage> storage(new SqliteStorage(db));
  // SQLite may fall back to opening an unwritable file read-only and still report success.
  if (sqlite3_db_readonly(db, "main") == 1) {
    error = "database " + file.string() + " is read-only";
    return nullptr;
  }
  sqlite3_busy_timeout(db, 5000);
  // WAL lets the readers go on while a write is in progress. Foreign keys are off by default in
  // SQLite, are set per connection and cannot be switched inside a transaction, so this comes
  // before Migrate.
  for (const char* pragma : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL", "PRAGMA foreign_keys = ON"}) {
    if (std::string problem = Exec(db, pragma); !problem.empty()) {
      error = "cannot use database " + file.string() + ": " + problem;
      return nullptr;
    }
  }
  try {
    if (std::string problem = storage->Migrate(migrations); !problem.empty()) {
      error = "database " + file.string() + ": " + problem;
      return nullptr;
    }
  } catch (const StorageError& e) {
    error = "database " + file.string() + ": " + e.what();
    return nullptr;
  }
  if (std::string problem = storage->OpenReaders(file, 4); !problem.empty()) {
    error = "database " + file.string() + ": " + problem;
    return nullptr;
  }
  return storage;
}

// The cached statements are finalised only when cache_ is destroyed, after this body.
// sqlite3_close_v2 allows that and frees the connection with the last statement, where
// sqlite3_close would refuse.
SqliteStorage::~SqliteStorage() { sqlite3_close_v2(db_); }

std::string SqliteStorage::OpenReaders(const std::filesystem::path& file, int count) {
  for (int i = 0; i < count; ++i) {
    auto reader = std::make_unique<Reader>();
    if (sqlite3_open_v2(file.c_str(), &reader->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      return std::string("cannot open a reading connection: ") + sqlite3_errmsg(reader->db);
    }
    sqlite3_busy_timeout(reader->db, 5000);
    reader->cache.Attach(reader->db);
    readers_.push_back(std::move(reader));
  }
  return {};
}

SqliteStorage::ReaderLock SqliteStorage::AnyReader() {
  // A free reader if there is one, else wait for the next in turn.
  const size_t start = nextReader_.fetch_add(1);
  // With 4 readers and start 6 this tries 2, 3, 0, 1, then waits for 2 if all are busy. Callers
  // declare their statements after the ReaderLock, so these are reset before the connection is
  // released.
  for (size_t i = 0; i < readers_.size(); ++i) {
    Reader& reader = *readers_[(start + i) % readers_.size()];
    std::unique_lock lock(reader.mutex, std::try_to_lock);
    if (lock.owns_lock()) return ReaderLock(reader, std::move(lock));
  }
  Reader& reader = *readers_[start % readers_.size()];
  return ReaderLock(reader, std::unique_lock(reader.mutex));
}

std::string SqliteStorage::Migrate(std::span<const Migration> migrations) {
  // Versions must run 1, 2, 3 without gaps, because the current version serves as an index below:
  // at version 3 of 5, subspan(3) starts with the step to version 4.
  for (size_t i = 0; i < migrations.size(); ++i) {
    if (migrations[i].version != static_cast<int>(i) + 1) {
      return "migration list is out of order at version " + std::to_string(migrations[i].version);
    }
  }
  const int latest = static_cast<int>(migrations.size());
  int current = ReadUserVersion(db_);
  if (current > latest) {
    return "schema version " + std::to_string(current) + " is newer than this service knows (" +
           std::to_string(latest) + "); use a newer marblemoor-service";
  }
  for (const Migration& step : migrations.subspan(static_cast<size_t>(current))) {
    if (std::string problem = Exec(db_, "BEGIN IMMEDIATE"); !problem.empty()) {
      return "cannot start migration to version " + std::to_string(step.version) + ": " + problem;
    }
    std::string problem = Exec(db_, step.sql);
    // The version is written in the step's own transaction, so the two land together or not at
    // all. A step's SQL must therefore not begin or commit a transaction itself.
    if (problem.empty()) problem = Exec(db_, "PRAGMA user_version = " + std::to_string(step.version));
    if (problem.empty()) problem = Exec(db_, "COMMIT");
    if (!problem.empty()) {
      // Steps committed earlier stay, and the next Open resumes after the last one that succeeded.
      Exec(db_, "ROLLBACK");
      return "migration to schema version " + std::to_string(step.version) + " (" + std::string(step.summary) +
             ") failed: " + problem;
    }
    current = step.version;
  }
  schemaVersion_ = current;
  return {};
}

// A missing key gives nullopt, which differs from a key stored with an empty value.
std::optional<std::string> SqliteStorage::GetSetting(const std::string& key) {
  ReaderLock reader = AnyReader();
  Statement statement(reader.cache(), "SELECT value FROM service_settings WHERE key = ?1");
  statement.Bind(1, key);
  if (!statement.Step()) return std::nullopt;
  return statement.Text(0);
}

void SqliteStorage::PutSetting(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  Statement statement(cache_,
                      "INSERT INTO service_settings (key, value) VALUES (?1, ?2) "
                      "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
  statement.Bind(1, key).Bind(2, value);
  // One step is enough: an insert that returns no rows completes in it.
  statement.Step();
}

}  // namespace server
