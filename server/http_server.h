#pragma once
// The service's HTTP/1.1 server on Asio and Beast. One I/O thread per core,
// each with its own event loop; the first loop accepts and deals new
// connections out to the loops in turn. A connection lives on its loop as
// one coroutine, so an idle or slow connection costs a socket and a few KB
// but never a thread. Requests are framed by the library's strict parser and
// handed to the Router; handlers that may block run on the WorkerPool and
// the connection's coroutine resumes when they are done.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/http_limits.h"

namespace server {

class Router;
class WorkerPool;

// What the request log is told about each answer.
struct AnsweredRequest {
  std::string_view method;  // "" when the request line could not be read
  std::string_view route;   // the pattern that matched, or ""
  std::string_view path;    // the decoded path
  int status = 0;
  double milliseconds = 0;  // from the first byte of the request
};

class HttpServer {
 public:
  struct Settings {
    std::string host = "127.0.0.1";
    int port = 0;             // 0 picks a free port
    size_t ioThreads = 1;
    HttpLimits limits;
    int latencyMs = 0;        // added before every answer
    std::vector<std::string> trustedProxies;  // see ClientAddress
  };
  struct Hooks {
    std::function<void(const AnsweredRequest&)> answered;  // on the I/O thread
    std::function<void()> tick;  // on each I/O thread every 100 ms and as it ends
    std::function<void()> storageUnavailable;  // a handler found the database away
  };

  HttpServer(Settings settings, const Router& router, WorkerPool& pool, Hooks hooks);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; an empty text on success, else what went wrong.
  std::string Bind();
  int port() const { return port_; }

  // Serves on the I/O threads until Stop(); then stops accepting, closes
  // idle connections, lets answers in flight finish within the drain
  // time, cuts the rest and shuts the worker pool down. False when a
  // worker was still busy with a handler when time ran out: the pool's
  // threads then still run, and the process should end without tearing
  // down what they use.
  bool Run();
  // From any thread, before, during or after Run().
  void Stop();
  // The pool for Router::Work::kHashing routes; before Run(). Shut down
  // with the worker pool.
  void SetHashingPool(WorkerPool& pool);

  struct Loop;  // one I/O thread's event loop and its connections
  struct Shared;

 private:
  Settings settings_;
  std::unique_ptr<Shared> shared_;
  std::vector<std::unique_ptr<Loop>> loops_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopRequested_ = false;
  bool ran_ = false;
};

}  // namespace server
