#include "server/service.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "server/content_routes.h"
#include "server/demo_accounts.h"
#include "server/game_services.h"
#include "server/health_routes.h"
#include "server/http_server.h"
#include "server/json_reply.h"
#include "server/router.h"
#include "server/sqlite_storage.h"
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
  fs::create_directories(dir, ec);
  if (ec) return "cannot create data folder " + dir.string() + ": " + ec.message();
  if (!fs::is_directory(dir, ec)) return "data folder " + dir.string() + " is not a folder";
  const fs::path probe = dir / ".write-probe";
  {
    std::ofstream out(probe, std::ios::trunc);
    if (!out || !(out << "ok") || !out.flush()) {
      return "data folder " + dir.string() + " is not writable: " + std::strerror(errno);
    }
  }
  fs::remove(probe, ec);
  return {};
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

Request ToRequest(const httplib::Request& in) {
  Request req;
  req.method = in.method;
  req.path = in.path;
  req.target = in.target;
  for (const auto& [name, value] : in.headers) req.headers.emplace(Lower(name), value);
  for (const auto& [name, value] : in.params) req.query.emplace(name, value);
  req.body = in.body;
  req.remoteAddress = in.remote_addr;
  return req;
}

void FromResponse(Response res, httplib::Response& out) {
  for (auto& [name, value] : res.headers) out.set_header(name, value);
  if (res.file) {
    auto in = std::make_shared<std::ifstream>(*res.file, std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(*res.file, ec);
    if (!*in || ec) {
      out.status = 404;
      out.set_content(R"({"message":"no such file"})", "application/json");
      return;
    }
    out.status = res.status;
    out.set_content_provider(static_cast<size_t>(size), res.contentType,
                             [in](size_t offset, size_t length, httplib::DataSink& sink) {
                               char chunk[64 * 1024];
                               in->seekg(static_cast<std::streamoff>(offset));
                               in->read(chunk, static_cast<std::streamsize>(std::min(length, sizeof chunk)));
                               if (in->gcount() <= 0) return false;
                               return sink.write(chunk, static_cast<size_t>(in->gcount()));
                             });
    return;
  }
  out.status = res.status;
  out.set_content(std::move(res.body), res.contentType.empty() ? "text/plain" : res.contentType);
}

void ErrorInto(httplib::Response& out, int status, std::string_view message) {
  Response res;
  ReplyError(res, status, message);
  FromResponse(std::move(res), out);
}

}  // namespace

Service::Service(ServiceOptions options, RequestLog::Sink logSink)
    : options_(std::move(options)), log_(std::move(logSink)) {}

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
  auto storage = SqliteStorage::Open(options_.dataDir / kDatabaseFile, error);
  if (!storage) return error;
  try {
    if (!storage->GetSetting("created_at")) storage->PutSetting("created_at", NowUtc());
  } catch (const StorageError& e) {
    return std::string("cannot write to the database: ") + e.what();
  }
  storage_ = std::move(storage);
  game_ = StartGameServices(*storage_, options_, error);
  if (!game_) return error;
  if (options_.demo) {
    demoText_ = EnsureDemoAccounts(*game_, options_.dataDir, error);
    if (demoText_.empty()) return error;
  }

  http_ = std::make_unique<HttpServer>();
  const size_t maxThreads = static_cast<size_t>(options_.maxThreads);
  http_->new_task_queue = [maxThreads] { return new WorkerPool(maxThreads); };
  http_->set_keep_alive_max_count(1000);
  http_->set_payload_max_length(8 * 1024 * 1024);
  // The library's default adds SO_REUSEPORT, which lets a second service
  // share the port unnoticed; a taken port has to be an error.
  http_->set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  InstallHooks();
  router_ = std::make_unique<Router>();
  RegisterHealthRoutes(*router_, *storage_);
  RegisterContentRoutes(*router_, options_.contentDir);
  RegisterGameRoutes(*router_, *game_);
  RouteThroughRouter();

  errno = 0;
  int port = options_.port;
  bool bound = port == 0 ? (port = http_->bind_to_any_port(options_.host)) > 0
                         : http_->bind_to_port(options_.host, port);
  if (!bound) {
    const int why = errno;
    std::string text = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
    if (why == EADDRINUSE || why == 0) {
      text += why == EADDRINUSE ? ": the port is already in use" : ": the address or port is not available";
    } else {
      text += std::string(": ") + std::strerror(why);
    }
    return text;
  }
  http_->WidenBacklog();
  port_ = port;
  return {};
}

void Service::InstallHooks() {
  const int latencyMs = options_.latencyMs;
  http_->set_pre_routing_handler([latencyMs](const httplib::Request&, httplib::Response&) {
    if (latencyMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(latencyMs));
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Every error answer carries a JSON message, also those the HTTP library
  // makes itself (no route, a malformed request).
  httplib::Server::HandlerWithResponse onError = [](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    ErrorInto(res, res.status, res.status == 404 ? "no such route" : StatusText(res.status));
    return httplib::Server::HandlerResponse::Handled;
  };
  http_->set_error_handler(std::move(onError));
  http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
    std::string what = "unknown exception";
    try {
      if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "marblemoor-service: request failed: %s\n", what.c_str());
    ErrorInto(res, 500, "internal error");
  });
  http_->set_logger(
      [this](const httplib::Request& req, const httplib::Response& res) { log_.End(req.method, req.path, res.status); });
}

void Service::RouteThroughRouter() {
  httplib::Server::Handler dispatch = [this](const httplib::Request& in, httplib::Response& out) {
    Request req = ToRequest(in);
    Response res;
    std::string_view route = router_->Dispatch(req, res);
    if (!route.empty()) RequestLog::NoteRoute(route);
    FromResponse(std::move(res), out);
  };
  http_->Get(".*", dispatch);
  http_->Post(".*", dispatch);
  http_->Put(".*", dispatch);
  http_->Delete(".*", dispatch);
  http_->Patch(".*", dispatch);
  http_->Options(".*", dispatch);
}

bool Service::Serve() {
  if (!http_ || stopRequested_) return stopRequested_;
  const bool ok = http_->listen_after_bind();
  return ok || stopRequested_;
}

void Service::Stop() {
  stopRequested_ = true;
  // The HTTP server can only be stopped once it runs, and only once.
  std::lock_guard lock(stopMutex_);
  if (http_ && !stopIssued_ && http_->is_running()) {
    stopIssued_ = true;
    http_->BeginStopping();
    http_->stop();
  }
}

}  // namespace server
