#pragma once
// A running marblemoor-service with the fixture game content and the demo
// accounts, and a small JSON client for the game routes.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/demo_sheet.h"
#include "tests/support/http_client.h"
#include "tests/support/service_process.h"
#include "tests/support/store_query.h"
#include "tests/support/temp_dir.h"

namespace servertest {

struct Answer {
  int status = 0;
  nlohmann::json body;  // null when the body was not JSON
  std::string text;
};

// The answer has this status and a JSON body with a "message".
void ExpectRefusal(const Answer& answer, int status);

class GameService {
 public:
  // Copies the fixture content into a fresh folder and starts the service
  // with --demo and any extra arguments, on the given storage engine:
  // "sqlite" (the file in the data folder) or "postgresql" (a new database
  // in the test program's throw-away cluster; see skipReason()).
  explicit GameService(std::vector<std::string> extraArgs = {}, const std::string& engine = "sqlite");
  ~GameService();

  bool ok() const { return port_ > 0 && !sheet_.accounts.empty(); }
  // Why the engine is not there (PostgreSQL not installed); empty if it is.
  const std::string& skipReason() const { return skipReason_; }
  const std::string& databaseUrl() const { return databaseUrl_; }  // postgresql only
  // Rows of one query on the service's store, columns as text.
  std::vector<std::vector<std::string>> Query(const std::string& sql);
  std::string Problem();
  int port() const { return port_; }
  const testsupport::DemoSheet& sheet() const { return sheet_; }
  testsupport::ServiceProcess& process() { return *process_; }
  const testsupport::TempDir& dir() const { return dir_; }
  std::filesystem::path contentDir() const { return dir_ / "content"; }
  std::filesystem::path database() const { return dir_ / "data" / "marblemoor.db"; }  // SQLite only

  Answer Call(const std::string& method, const std::string& path, const std::string& token = "",
              const std::string& body = "", const testsupport::HttpHeaders& extra = {}) {
    return CallAt(port_, method, path, token, body, extra);
  }
  // The same on another instance (see StartPeer).
  Answer CallAt(int port, const std::string& method, const std::string& path, const std::string& token = "",
                const std::string& body = "", const testsupport::HttpHeaders& extra = {});
  Answer Call(const std::string& method, const std::string& path, const std::string& token,
              const nlohmann::json& body) {
    return Call(method, path, token, body.dump());
  }
  // Signs in as a demo account; empty when that fails.
  std::string SignIn(const std::string& role, size_t n = 0);

  void Restart();
  void Kill();

  // Another instance on the same store (database and data folder) with the
  // same arguments; its port, 0 when it did not start. It runs until
  // KillPeer or the end of the test.
  int StartPeer(const std::vector<std::string>& extraArgs = {});
  testsupport::ServiceProcess& peer(size_t n) { return *peers_.at(n); }

 private:
  void Launch();

  testsupport::TempDir dir_;
  std::vector<std::string> args_;
  std::unique_ptr<testsupport::ServiceProcess> process_;
  std::vector<std::unique_ptr<testsupport::ServiceProcess>> peers_;
  int port_ = 0;
  testsupport::DemoSheet sheet_;
  std::string databaseUrl_;  // postgresql://... or empty
  std::string skipReason_;
};


}  // namespace servertest
