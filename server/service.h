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

class DatabaseHealth;
class HttpServer;
struct GameServices;
class Router;
class WorkerPool;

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

  // Blocks while serving. False when the service was never started, or
  // when a handler was still running as the drain time ran out; the
  // process should then end at once (see HttpServer::Run).
  bool Serve();
  // Ends Serve() from any thread, also before it began: stops accepting,
  // lets answers in flight finish within the drain time.
  void Stop();

  Storage& storage() { return *storage_; }
  // With --demo: how to sign in as each demo account.
  const std::string& demoText() const { return demoText_; }

 private:

  ServiceOptions options_;
  RequestLog log_;
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<GameServices> game_;
  std::string demoText_;
  std::unique_ptr<DatabaseHealth> health_;
  std::unique_ptr<Router> router_;
  std::unique_ptr<WorkerPool> pool_;
  std::unique_ptr<WorkerPool> hashingPool_;  // sign-ins and other password work
  std::unique_ptr<HttpServer> http_;  // uses the router and the pool
  int port_ = 0;
  std::atomic<bool> stopRequested_{false};
};

// The program: reads the command line, starts, serves until SIGINT or
// SIGTERM, and returns the exit status.
int ServiceMain(int argc, char** argv);

}  // namespace server
