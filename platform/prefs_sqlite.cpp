// Preferences kept in one SQLite file. Each write is its own transaction
// with synchronous=FULL, so it is on disk when the call returns. Writers on
// other connections are waited for (up to five seconds), never dropped.
#include <sqlite3.h>

#include <string>

#include "platform/log.h"
#include "platform/prefs.h"

namespace platform {

namespace {
// These numbers are written to the kind column of the file, so renumbering them would make rows
// already stored read as another kind.
enum Kind { kString = 0, kInt = 1, kFloat = 2 };

// Owns the connection. Reads go through Query; writes and deletes prepare a statement and hand it
// to Finish. Both finalize the statement, which matters because sqlite3_close refuses to close a
// connection that still has open ones.
class SqlitePreferences : public Preferences {
 public:
  explicit SqlitePreferences(sqlite3* db) : db_(db) {}
  ~SqlitePreferences() override { sqlite3_close(db_); }

  bool HasKey(std::string_view key) const override {
    bool found = false;
    // The row's presence is the answer, so a key of whatever kind counts.
    Query("SELECT 1 FROM prefs WHERE key = ?1", key, [&](sqlite3_stmt*) { found = true; });
    return found;
  }
  std::string GetString(std::string_view key, std::string_view fallback) const override {
    // Starting from the fallback covers a missing key, a value of another kind and a statement
    // that fails: in each case the callback leaves it untouched.
    std::string out(fallback);
    Query("SELECT kind, value FROM prefs WHERE key = ?1", key, [&](sqlite3_stmt* st) {
      if (sqlite3_column_int(st, 0) == kString) {
        // The text is fetched before its byte count, so the count belongs to the UTF-8 form.
        // Passing the length keeps embedded zero bytes. A NULL value, which binding a view with a
        // null data pointer stores, reads back as "".
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        out.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, 1)));
      }
    });
    return out;
  }
  int GetInt(std::string_view key, int fallback) const override {
    int out = fallback;
    Query("SELECT kind, value FROM prefs WHERE key = ?1", key, [&](sqlite3_stmt* st) {
      if (sqlite3_column_int(st, 0) == kInt) out = sqlite3_column_int(st, 1);
    });
    return out;
  }
  float GetFloat(std::string_view key, float fallback) const override {
    float out = fallback;
    Query("SELECT kind, value FROM prefs WHERE key = ?1", key, [&](sqlite3_stmt* st) {
      if (sqlite3_column_int(st, 0) == kFloat) out = static_cast<float>(sqlite3_column_double(st, 1));
    });
    return out;
  }
  void SetString(std::string_view key, std::string_view v) override {
    Write(key, kString, [&](sqlite3_stmt* st) {
      sqlite3_bind_text(st, 3, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    });
  }
  void SetInt(std::string_view key, int v) override {
    Write(key, kInt, [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, v); });
  }
  void SetFloat(std::string_view key, float v) override {
    // A float widens to double exactly, so the narrowing in GetFloat gives back the same value.
    Write(key, kFloat, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 3, v); });
  }
  void DeleteKey(std::string_view key) override {
    sqlite3_stmt* st = Prepare("DELETE FROM prefs WHERE key = ?1");
    if (!st) return;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    Finish(st, "delete a preference");
  }
  void DeleteAll() override {
    sqlite3_stmt* st = Prepare("DELETE FROM prefs");
    if (st) Finish(st, "delete the preferences");
  }

 private:
  sqlite3_stmt* Prepare(const char* sql) const {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
      Log::Error(std::string("Preferences: ") + sqlite3_errmsg(db_));
      return nullptr;
    }
    return st;
  }
  // Binds the key as ?1 and calls row at most once; key is the primary key, so no second row can
  // exist. The statement is valid only during that call, so row must copy what it needs.
  template <class Fn>
  void Query(const char* sql, std::string_view key, Fn&& row) const {
    sqlite3_stmt* st = Prepare(sql);
    if (!st) return;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) row(st);
    sqlite3_finalize(st);
  }
  template <class Bind>
  void Write(std::string_view key, int kind, Bind&& bind) {
    // The update replaces kind along with value: SetInt on a key that held a string turns it into
    // an integer, and GetString then returns its fallback.
    sqlite3_stmt* st = Prepare("INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    if (!st) return;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, kind);
    // The caller fills ?3 here, before Finish steps the statement, because SQLite rejects a bind
    // on a statement that is already running.
    bind(st);
    Finish(st, "store a preference");
  }
  // Takes over the statement and finalizes it on success and failure alike. The error text is read
  // first, while it still describes this step.
  void Finish(sqlite3_stmt* st, const char* what) {
    if (sqlite3_step(st) != SQLITE_DONE) Log::Error(std::string("Preferences: cannot ") + what + ": " + sqlite3_errmsg(db_));
    sqlite3_finalize(st);
  }

  sqlite3* db_;
};
}  // namespace

std::unique_ptr<Preferences> OpenPreferences(const std::string& file) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // The value column has no declared type, so SQLite keeps text, integers and floats as they were
  // bound instead of converting them.
  const char* setup =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)";
  char* err = nullptr;
  // Another connection to the file (a tool, a test, the game of a second
  // process that was let in) holds the write lock only for one short
  // transaction: wait for it instead of losing the write.
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, 5000);
  // Runs after the busy time-out is set, so the setup statements wait for a lock too. Execution
  // stops at the first one that fails.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, setup, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    // The message is copied before the free and the close below, which end the life of both
    // sources. A failed open normally still yields a handle that must be closed; it is null only
    // when SQLite could not allocate one.
    std::string why = err ? err : (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_free(err);
    if (db) sqlite3_close(db);
    Log::Error("Cannot open the preference store " + file + " (" + why +
               "); preferences are kept in memory for this run");
    return MakeMemoryPreferences();
  }
  return std::make_unique<SqlitePreferences>(db);
}

}  // namespace platform
