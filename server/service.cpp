/*
 * Builds the service from its parts and controls its life. Start checks the folders, opens the
 * storage, sets up the game services on it, registers the routes and binds the port; each step
 * uses what the earlier ones made, and the first failure ends it with a message. Serve then runs
 * the HTTP server until Stop. The parts hold references to one another, so they stay owned by this
 * object for as long as the server exists.
 */
#include "server/service.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "server/content_routes.h"
#include "server/demo_accounts.h"
#include "server/game_services.h"
#include "server/health_routes.h"
#include "server/http_server.h"
#include "server/json_reply.h"
#include "server/router.h"
#include "server/sqlite_storage.h"
#include "server/hash_pool.h"
#include "server/pg_storage.h"
#include "server/worker_pool.h"

namespace server {

namespace {

constexpr const char* kDatabaseFile = "marblemoor.db";

std::string NowUtc() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Makes sure files can be created in the folder, creating it if needed.
std::string PrepareDataDir(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A folder that already exists is no error here.
  fs::create_directories(dir, ec);
  if (ec) return "cannot create data folder " + dir.string() + ": " + ec.message();
  if (!fs::is_directory(dir, ec)) return "data folder " + dir.string() + " is not a folder";
  // Really writing a file also reveals a read-only file system or a full disk, which permission
  // bits would not show.
  const fs::path probe = dir / ".write-probe";
  {
    std::ofstream out(probe, std::ios::trunc);
    // Without the flush, "ok" could sit in the stream's buffer and a failed write would go
    // unnoticed.
    if (!out || !(out << "ok") || !out.flush()) {
      return "data folder " + dir.string() + " is not writable: " + std::strerror(errno);
    }
  }
  // The inner block has closed the file by now. A failed removal is ignored, since the folder has
  // proved writable.
  fs::remove(probe, ec);
  return {};
}

}  // namespace

Service::Service(ServiceOptions options, RequestLog::Sink logSink)
    : options_(std::move(options)), log_(std::move(logSink)) {}

// Defined here because the header only forward-declares the owned classes, and unique_ptr needs
// their full types to delete them.
Service::~Service() = default;

std::string Service::BaseUrl() const {
  const bool ipv6 = options_.host.find(':') != std::string::npos;
  return "http://" + (ipv6 ? "[" + options_.host + "]" : options_.host) + ":" + std::to_string(port_);
}

std::string Service::Start() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(options_.contentDir, ec)) {
    return "content folder " + options_.contentDir.string() + " does not exist (pass --content DIR)";
  }
  if (std::string problem = PrepareDataDir(options_.dataDir); !problem.empty()) return problem;
  std::string error;
  std::unique_ptr<Storage> storage;
  if (options_.database.empty()) {
    storage = SqliteStorage::Open(options_.dataDir / kDatabaseFile, error);
  } else {
    storage = PgStorage::Open(options_.database, error);
  }
  if (!storage) return error;
  try {
    // Only the first start on a database writes the time; later starts find it and leave it alone.
    if (!storage->GetSetting("created_at")) storage->PutSetting("created_at", NowUtc());
  } catch (const StorageError& e) {
    return std::string("cannot write to the database: ") + e.what();
  }
  // Stored before the game services start, because they are handed a reference to it.
  storage_ = std::move(storage);
  game_ = StartGameServices(*storage_, options_, error);
  if (!game_) return error;
  if (options_.demo) {
    demoText_ = EnsureDemoAccounts(*game_, options_.dataDir, error);
    // An empty text is the sign of failure here, with the reason in error.
    if (demoText_.empty()) return error;
  }

  router_ = std::make_unique<Router>();
  health_ = std::make_unique<DatabaseHealth>(*storage_);
  RegisterHealthRoutes(*router_, *storage_, *health_);
  RegisterContentRoutes(*router_, options_.contentDir);
  RegisterGameRoutes(*router_, *game_);

  const int cores = UsableCores();
  // A thread count of 0 or less in the options means one thread per usable core; the same goes for
  // the I/O threads below.
  pool_ = std::make_unique<WorkerPool>(options_.workerThreads > 0 ? options_.workerThreads : cores,
                                       static_cast<size_t>(options_.queueLimit));
  HttpServer::Settings settings;
  settings.host = options_.host;
  settings.port = options_.port;
  settings.ioThreads = static_cast<size_t>(options_.ioThreads > 0 ? options_.ioThreads : cores);
  settings.limits = options_.limits;
  settings.latencyMs = options_.latencyMs;
  settings.trustedProxies = options_.trustedProxies;
  HttpServer::Hooks hooks;
  // The hooks capture this, so the service must stay at its address while http_ exists. In the
  // header http_ is declared after the log, the health object, the router and both pools, so it is
  // destroyed before them.
  hooks.answered = [this](const AnsweredRequest& answered) { log_.Write(answered); };
  hooks.tick = [this] { log_.Flush(); };
  hooks.storageUnavailable = [this] { health_->Away(); };
  http_ = std::make_unique<HttpServer>(std::move(settings), *router_, *pool_, std::move(hooks));
  hashingPool_ = std::make_unique<WorkerPool>(DefaultHashThreads(), 1000);
  http_->SetHashingPool(*hashingPool_);
  if (std::string error = http_->Bind(); !error.empty()) return error;
  // Taken from the server after Bind, so that BaseUrl gives the port really in use.
  port_ = http_->port();
  return {};
}

bool Service::Serve() {
  if (!http_) return false;
  // A Stop() that came before http_ existed could only set the flag; it is passed on here.
  if (stopRequested_) http_->Stop();
  return http_->Run();
}

void Service::Stop() {
  // The flag is set first, so that the request is remembered even when there is no server yet to
  // tell.
  stopRequested_ = true;
  if (http_) http_->Stop();
}

}  // namespace server
