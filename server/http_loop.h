#pragma once
// Inside the HTTP server: the state one I/O thread owns, the state all of
// them share, and one connection. Only http_server.cpp and
// http_connection.cpp include this.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include <time.h>

#include "server/http_server.h"
#include "server/http_types.h"
#include "server/router.h"

namespace server {

// Completion token of the loops' waits: (error, results...) as a tuple, no throw.
inline constexpr auto kTuple = boost::asio::as_tuple(boost::asio::use_awaitable);

// The kernel's coarse monotonic clock: a few milliseconds fine and cheaper
// to read than the steady clock. Deadlines are checked by a 100 ms sweep,
// so it is exact enough for them; durations that are logged use the
// steady clock.
struct CoarseClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<CoarseClock>;
  static constexpr bool is_steady = true;
  static time_point now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
  }
};

class Connection;
class RequestParser;

struct HttpServer::Shared {
  const Router& router;
  WorkerPool& pool;
  HttpLimits limits;
  int latencyMs = 0;
  Hooks hooks;
  std::vector<std::string> trustedProxies;
  WorkerPool* hashingPool = nullptr;  // for Router::Work::kHashing; else `pool`
  std::atomic<int> busy{0};      // requests read and not yet answered
  std::atomic<int> stopAcks{0};  // loops that have taken the stop in
};

struct HttpServer::Loop {
  explicit Loop(Shared& shared) : shared(shared), io(1), tick(io) {}
  Shared& shared;
  // Declared before the loop: connections still held by pending work leave
  // this set while the loop is destroyed.
  std::unordered_set<Connection*> connections;
  // Connections dealt to this loop and not yet ended (the acceptor counts
  // up, the connection's end counts down).
  std::atomic<int> dealt{0};
  bool stopping = false;
  boost::asio::io_context io;
  std::optional<boost::asio::ip::tcp::acceptor> acceptor;
  boost::asio::steady_timer tick;

  void BeginStop();  // on the loop's thread
  // Closes the connections whose deadline has passed (every tick).
  void Sweep();
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  using Clock = std::chrono::steady_clock;
  Connection(HttpServer::Loop& loop, boost::asio::ip::tcp::socket socket);
  ~Connection();

  static boost::asio::awaitable<void> Serve(std::shared_ptr<Connection> self);

  // Waiting for (or reading) a request rather than answering one: what a
  // stop closes at once.
  bool waiting() const { return waiting_; }
  void Close();
  // Called by the loop's sweep: closes the connection when its deadline passed.
  void CloseIfLate(CoarseClock::time_point now) {
    if (now >= deadline_) Close();
  }

 private:
  boost::asio::awaitable<void> ServeRequests();
  boost::asio::awaitable<bool> ReadRequest(RequestParser& parser, bool first);
  // Runs a route that may block on its worker pool.
  boost::asio::awaitable<void> HandleOnPool(const Router::Route& found, Request& req, Response& res);
  boost::asio::awaitable<bool> Answer(const Request& req, Response& res, bool keepAlive, int version);
  boost::asio::awaitable<bool> SendFile(int fd, std::uint64_t size);
  boost::asio::awaitable<bool> WriteAll(std::string_view first, std::string_view second, bool more);
  boost::asio::awaitable<void> Refuse(int status, const std::string& message, int version);
  boost::asio::awaitable<void> LingeringClose();
  void Log(const Request& req, std::string_view route, int status, Clock::time_point started);

  // The loop's sweep closes the connection once the deadline has passed;
  // each step sets its own. Setting one is an assignment, no timer call.
  void SetDeadline(std::chrono::milliseconds fromNow) { deadline_ = CoarseClock::now() + fromNow; }
  void ClearDeadline() { deadline_ = CoarseClock::time_point::max(); }

  HttpServer::Loop& loop_;
  HttpServer::Shared& shared_;
  boost::asio::ip::tcp::socket socket_;
  CoarseClock::time_point deadline_ = CoarseClock::time_point::max();
  Clock::time_point started_;  // first byte of the request being read
  boost::beast::flat_buffer buffer_;
  std::string remote_;
  bool waiting_ = true;
  bool closed_ = false;
};

}  // namespace server
