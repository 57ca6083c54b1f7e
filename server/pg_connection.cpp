/*
 * Runs SQL through libpq and turns failures into exceptions. Parameters and results cross as text,
 * which Param writes and Result parses. Exec separates a lost link (StorageUnavailable) from a
 * failed statement (StorageError) and renews a broken link itself, except while a Transaction has
 * set inTransaction_ on the connection.
 */
#include "server/pg_connection.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace server::pg {

// 17 significant digits bring any finite double back exactly; 0.1 is sent as 0.10000000000000001.
Param::Param(double number) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", number);
  value = text;
}

// libpq gives an empty text for NULL, so NULL reads as 0 here.
int64_t Result::Int64(int row, int column) const {
  const char* text = PQgetvalue(result_.get(), row, column);
  return std::strtoll(text, nullptr, 10);
}

double Result::Double(int row, int column) const { return std::strtod(PQgetvalue(result_.get(), row, column), nullptr); }

int64_t Result::Changed() const {
  const char* text = PQcmdTuples(result_.get());
  return text && *text ? std::strtoll(text, nullptr, 10) : 0;
}

namespace {

// Errors that say the server is going or not ready (a restart), not that
// the statement was wrong: connection exceptions (class 08) and operator
// intervention by shutdown (57P01-57P03).
bool LinkLost(const Result& result) {
  const char* state = result.ErrorState();
  if (!state) return false;
  const std::string_view code(state);
  return code.starts_with("08") || code == "57P01" || code == "57P02" || code == "57P03";
}

}  // namespace

Connection::~Connection() {
  if (conn_) PQfinish(conn_);
}

std::string Connection::Open() {
  // libpq returns an object even when connecting fails; it is kept for the destructor to free and
  // for Exec to reset.
  conn_ = PQconnectdb(url_.c_str());
  if (PQstatus(conn_) != CONNECTION_OK) {
    std::string error = PQerrorMessage(conn_);
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    return error;
  }
  return {};
}

Result Connection::Exec(const std::string& sql, const std::vector<Param>& params) {
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    // A new session would lack the transaction's earlier statements and run the rest outside it,
    // so there is no reconnecting here.
    if (inTransaction_) throw StorageUnavailable("the database went away during a transaction");
    // The link broke earlier (a database restart): try once to make it again.
    if (conn_) PQreset(conn_);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) throw StorageUnavailable("the database cannot be reached");
  }
  std::vector<const char*> values;
  values.reserve(params.size());
  // These pointers borrow from params, which outlives the call.
  for (const Param& param : params) values.push_back(param.null ? nullptr : param.value.c_str());
  // Null types let the server infer them; the final 0 asks for text results, which Int64 and
  // Double depend on.
  Result result(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                             nullptr, 0));
  const ExecStatusType status = result.Status();
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    std::string error = PQerrorMessage(conn_);
    while (!error.empty() && error.back() == '\n') error.pop_back();
    // Both tests are needed: the socket can still look healthy when the server has just announced
    // its shutdown.
    if (PQstatus(conn_) != CONNECTION_OK || LinkLost(result)) {
      throw StorageUnavailable("the database went away: " + error);
    }
    throw StorageError("database error: " + error);
  }
  return result;
}

// PQexec accepts several statements in one text, which PQexecParams does not. A broken link is not
// renewed here.
void Connection::ExecScript(const std::string& sql) {
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) throw StorageError("the database cannot be reached");
  Result result(PQexec(conn_, sql.c_str()));
  if (result.Status() != PGRES_COMMAND_OK && result.Status() != PGRES_TUPLES_OK) {
    std::string error = PQerrorMessage(conn_);
    while (!error.empty() && error.back() == '\n') error.pop_back();
    throw StorageError("database error: " + error);
  }
}

Result Connection::Exec(const char* sql, std::initializer_list<Param> params) {
  return Exec(std::string(sql), std::vector<Param>(params));
}

Transaction::Transaction(Connection& connection, const char* begin) : connection_(connection) {
  connection_.Exec(begin);
  // Set after BEGIN succeeds, so BEGIN itself may still reconnect.
  connection_.inTransaction_ = true;
}

Transaction::~Transaction() {
  if (!done_) {
    try {
      // Errors are swallowed because this may run while another exception unwinds, where a second
      // one would end the process.
      connection_.Exec("ROLLBACK");
    } catch (const StorageError&) {
    }
  }
  connection_.inTransaction_ = false;
}

void Transaction::Commit() {
  connection_.Exec("COMMIT");
  // Reached only if COMMIT did not throw; otherwise the destructor still tries ROLLBACK.
  done_ = true;
  connection_.inTransaction_ = false;
}

}  // namespace server::pg
