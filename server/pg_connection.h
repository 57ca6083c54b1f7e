#pragma once
// Small helpers over libpq for PgStorage: a result that frees itself, a
// connection that runs statements with text parameters, and a transaction
// that rolls back unless committed.
#include <libpq-fe.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/storage.h"

namespace server::pg {

// One parameter as libpq takes it: text.
struct Param {
  Param(const std::string& text) : value(text) {}
  Param(const char* text) : value(text) {}
  Param(int64_t number) : value(std::to_string(number)) {}
  Param(int number) : value(std::to_string(number)) {}
  Param(bool flag) : value(flag ? "1" : "0") {}
  Param(double number);
  static Param Null() {
    Param p("");
    p.null = true;
    return p;
  }
  std::string value;
  bool null = false;
};

class Result {
 public:
  explicit Result(PGresult* result) : result_(result, PQclear) {}
  int Rows() const { return PQntuples(result_.get()); }
  std::string Text(int row, int column) const { return PQgetvalue(result_.get(), row, column); }
  int64_t Int64(int row, int column) const;
  double Double(int row, int column) const;
  bool IsNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) == 1; }
  // Rows changed by an INSERT, UPDATE or DELETE.
  int64_t Changed() const;
  ExecStatusType Status() const { return PQresultStatus(result_.get()); }
  // The SQLSTATE of a failed statement, or null.
  const char* ErrorState() const { return PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE); }

 private:
  std::unique_ptr<PGresult, void (*)(PGresult*)> result_;
};

class Connection {
 public:
  explicit Connection(std::string url) : url_(std::move(url)) {}
  ~Connection();
  // Connects; an error text when that fails.
  std::string Open();
  // Runs one statement ($1, $2, ... take the parameters); raises
  // StorageError when it fails, reconnecting first if the link broke.
  Result Exec(const char* sql, std::initializer_list<Param> params = {});
  Result Exec(const std::string& sql, const std::vector<Param>& params);
  // Several statements without parameters (schema texts).
  void ExecScript(const std::string& sql);
  std::mutex& mutex() { return mutex_; }

 private:
  friend class Transaction;
  std::string url_;
  PGconn* conn_ = nullptr;
  // Inside a transaction a broken link is not made anew: the statements
  // after it would run outside the transaction, each on its own.
  bool inTransaction_ = false;
  std::mutex mutex_;
};

class Transaction {
 public:
  explicit Transaction(Connection& connection, const char* begin = "BEGIN");
  ~Transaction();
  void Commit();

 private:
  Connection& connection_;
  bool done_ = false;
};

}  // namespace server::pg
