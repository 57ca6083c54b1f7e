#pragma once
// marblemoor-service as an object: storage, HTTP server and routes.
// Start() opens everything and binds the port, Serve() answers requests
// until Stop() is called from any thread.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "server/options.h"
#include "server/request_log.h"
#include "server/storage.h"

namespace server {

class HttpServer;
struct GameServices;
class Router;

class Service {
 public:
  explicit Service(ServiceOptions options, RequestLog::Sink logSink = nullptr);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Returns an empty text on success, else what went wrong.
  std::string Start();
  int port() const { return port_; }
  // "http://127.0.0.1:8080"
  std::string BaseUrl() const;

  // Blocks while serving. False when serving failed rather than stopped.
  bool Serve();
  // Ends Serve() from any thread. A call that comes before the server is
  // running only marks the request; call again until Serve() returns.
  void Stop();

  Storage& storage() { return *storage_; }
  // With --demo: how to sign in as each demo account.
  const std::string& demoText() const { return demoText_; }

 private:
  void InstallHooks();
  void RouteThroughRouter();

  ServiceOptions options_;
  RequestLog log_;
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<GameServices> game_;
  std::string demoText_;
  std::unique_ptr<HttpServer> http_;
  std::unique_ptr<Router> router_;
  int port_ = 0;
  std::atomic<bool> stopRequested_{false};
  std::mutex stopMutex_;
  bool stopIssued_ = false;
};

// The program: reads the command line, starts, serves until SIGINT or
// SIGTERM, and returns the exit status.
int ServiceMain(int argc, char** argv);

}  // namespace server
