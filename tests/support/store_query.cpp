/*
 * Runs one SQL statement against an SQLite file or a PostgreSQL server and returns each row as a
 * list of strings. Both functions open their own connection and close it before returning, so no
 * state is kept between calls. A database that cannot be opened or a statement that is rejected
 * gives an empty list, just like a query without rows.
 */
#include "tests/support/store_query.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace testsupport {

std::vector<std::vector<std::string>> QueryStore(const std::filesystem::path& database, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it has to be closed too.
    sqlite3_close(db);
    return rows;
  }
  // Waits up to 5 seconds for a lock held by another connection, such as a running program's,
  // instead of failing at once.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        // SQLite owns this text and may free it at the next step, so it is copied into the row. A
        // null pointer stands for SQL NULL, which then looks the same as the text "NULL".
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        row.push_back(text ? text : "NULL");
      }
      rows.push_back(std::move(row));
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

std::vector<std::vector<std::string>> QueryPostgres(const std::string& url, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  PGconn* conn = PQconnectdb(url.c_str());
  PGresult* result = PQstatus(conn) == CONNECTION_OK ? PQexec(conn, sql.c_str()) : nullptr;
  if (result && PQresultStatus(result) == PGRES_TUPLES_OK) {
    for (int row = 0; row < PQntuples(result); ++row) {
      std::vector<std::string> columns;
      for (int column = 0; column < PQnfields(result); ++column)
        columns.push_back(PQgetisnull(result, row, column) ? "NULL" : PQgetvalue(result, row, column));
      rows.push_back(std::move(columns));
    }
  }
  // PQclear() accepts null, which is what result holds when the connection failed; PQfinish() is
  // needed even then.
  PQclear(result);
  PQfinish(conn);
  return rows;
}

}  // namespace testsupport
