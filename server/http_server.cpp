#include "server/http_server.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cerrno>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "server/http_loop.h"
#include "server/worker_pool.h"

namespace server {
namespace asio = boost::asio;
using asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

constexpr auto kTickEvery = 100ms;  // log flush and deadline sweep
constexpr auto kAcceptPause = 50ms;  // after a failed accept (out of descriptors)
constexpr auto kWorkerGrace = 500ms;  // for handlers still running when the drain time is up

constexpr int kFillFirst = 8;  // connections a loop takes before the next one is used

// Where a new connection goes: the first loop with fewer than kFillFirst
// connections, else the loop with the fewest. A few busy connections on
// one loop are served in one wake-up of its thread instead of waking a
// thread per connection (on a shared machine every wake-up waits for a
// core); past that, connections spread evenly.
HttpServer::Loop* PickLoop(const std::vector<HttpServer::Loop*>& loops) {
  HttpServer::Loop* fewest = loops.front();
  int fewestCount = fewest->dealt.load(std::memory_order_relaxed);
  for (HttpServer::Loop* loop : loops) {
    const int count = loop->dealt.load(std::memory_order_relaxed);
    if (count < kFillFirst) return loop;
    if (count < fewestCount) {
      fewest = loop;
      fewestCount = count;
    }
  }
  return fewest;
}

// The first loop accepts for all of them and deals the connections out
// (see PickLoop); a connection stays on its loop to the end.
asio::awaitable<void> AcceptLoop(HttpServer::Loop& loop, std::vector<HttpServer::Loop*> loops) {
  for (;;) {
    auto [ec, socket] = co_await loop.acceptor->async_accept(kTuple);
    if (loop.stopping || ec == asio::error::operation_aborted) co_return;
    if (ec) {
      asio::steady_timer pause(loop.io, kAcceptPause);
      co_await pause.async_wait(kTuple);
      continue;
    }
    HttpServer::Loop* target = PickLoop(loops);
    ++target->dealt;
    if (target == &loop) {
      asio::co_spawn(loop.io, Connection::Serve(std::make_shared<Connection>(loop, std::move(socket))),
                     asio::detached);
      continue;
    }
    const tcp protocol = socket.local_endpoint(ec).protocol();
    const int fd = socket.release(ec);
    if (ec) {
      --target->dealt;
      continue;
    }
    asio::post(target->io, [target, protocol, fd] {
      if (target->stopping) {
        ::close(fd);
        --target->dealt;
        return;
      }
      boost::system::error_code error;
      tcp::socket moved(target->io);
      moved.assign(protocol, fd, error);
      if (error) {
        ::close(fd);
        --target->dealt;
        return;
      }
      asio::co_spawn(target->io, Connection::Serve(std::make_shared<Connection>(*target, std::move(moved))),
                     asio::detached);
    });
  }
}

void Tick(HttpServer::Loop& loop) {
  loop.tick.expires_after(kTickEvery);
  loop.tick.async_wait([&loop](const boost::system::error_code& ec) {
    if (ec) return;
    loop.Sweep();
    if (loop.shared.hooks.tick) loop.shared.hooks.tick();
    Tick(loop);
  });
}

std::string ListenError(const std::string& host, int port, const boost::system::error_code& ec) {
  std::string text = "cannot listen on " + host + ":" + std::to_string(port);
  if (ec == asio::error::address_in_use) return text + ": the port is already in use";
  if (ec.value() == EADDRNOTAVAIL || ec.category() == asio::error::get_netdb_category() ||
      ec.category() == asio::error::get_addrinfo_category()) {
    return text + ": the address or port is not available";
  }
  return text + ": " + ec.message();
}

}  // namespace

void HttpServer::Loop::BeginStop() {
  stopping = true;
  boost::system::error_code ec;
  if (acceptor) acceptor->close(ec);
  // Connections waiting for a request are closed now; those answering one
  // finish it and close after.
  std::vector<Connection*> waiting;
  for (Connection* connection : connections) {
    if (connection->waiting()) waiting.push_back(connection);
  }
  for (Connection* connection : waiting) connection->Close();
}

void HttpServer::Loop::Sweep() {
  // Closing a socket only queues its waiting operation's completion, so
  // the set does not change while it is walked.
  const auto now = CoarseClock::now();
  for (Connection* connection : connections) connection->CloseIfLate(now);
}

HttpServer::HttpServer(Settings settings, const Router& router, WorkerPool& pool, Hooks hooks)
    : settings_(std::move(settings)),
      shared_(new Shared{router, pool, settings_.limits, settings_.latencyMs, std::move(hooks)}) {
  shared_->trustedProxies = settings_.trustedProxies;
  const size_t count = settings_.ioThreads == 0 ? 1 : settings_.ioThreads;
  for (size_t i = 0; i < count; ++i) loops_.push_back(std::make_unique<Loop>(*shared_));
}

void HttpServer::SetHashingPool(WorkerPool& pool) { shared_->hashingPool = &pool; }

HttpServer::~HttpServer() {
  // Connections and their coroutines go with the loops; the pool must not
  // hold any of their jobs by then.
  if (shared_->hashingPool) shared_->hashingPool->Shutdown();
  shared_->pool.Shutdown();
  loops_.clear();
}

std::string HttpServer::Bind() {
  boost::system::error_code ec;
  tcp::resolver resolver(loops_[0]->io);
  auto found = resolver.resolve(settings_.host, std::to_string(settings_.port),
                                tcp::resolver::numeric_service | tcp::resolver::passive, ec);
  if (ec || found.empty()) return ListenError(settings_.host, settings_.port, ec ? ec : asio::error::host_not_found);
  const tcp::endpoint endpoint = found.begin()->endpoint();
  tcp::acceptor& first = loops_[0]->acceptor.emplace(loops_[0]->io);
  // SO_REUSEADDR only: a second service on a taken port must fail, not share it.
  first.open(endpoint.protocol(), ec);
  if (!ec) first.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) first.bind(endpoint, ec);
  if (!ec) first.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    loops_[0]->acceptor.reset();
    return ListenError(settings_.host, settings_.port, ec);
  }
  port_ = first.local_endpoint(ec).port();
  return {};
}

bool HttpServer::Run() {
  {
    std::lock_guard lock(mutex_);
    if (ran_) return true;
    ran_ = true;
  }
  std::vector<std::thread> threads;
  for (auto& loop : loops_) {
    if (loop->acceptor) {
      std::vector<Loop*> all;
      for (auto& each : loops_) all.push_back(each.get());
      asio::co_spawn(loop->io, AcceptLoop(*loop, std::move(all)), asio::detached);
    }
    Tick(*loop);
    threads.emplace_back([loop = loop.get()] {
      auto work = asio::make_work_guard(loop->io);
      loop->io.run();
      if (loop->shared.hooks.tick) loop->shared.hooks.tick();
    });
  }
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopRequested_; });
  }
  // Answers in flight get the drain time; then whatever is left is cut.
  const auto until = std::chrono::steady_clock::now() + settings_.limits.drainTimeout;
  while (std::chrono::steady_clock::now() < until) {
    if (shared_->stopAcks == static_cast<int>(loops_.size()) && shared_->busy == 0) break;
    std::this_thread::sleep_for(5ms);
  }
  for (auto& loop : loops_) loop->io.stop();
  for (auto& thread : threads) thread.join();
  // The loops no longer run: what is still open is cut here.
  for (auto& loop : loops_) {
    std::vector<Connection*> open(loop->connections.begin(), loop->connections.end());
    for (Connection* connection : open) connection->Close();
  }
  const bool hashingDone = !shared_->hashingPool || shared_->hashingPool->Shutdown(kWorkerGrace);
  return shared_->pool.Shutdown(kWorkerGrace) && hashingDone;
}

void HttpServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopRequested_) return;
    stopRequested_ = true;
  }
  changed_.notify_all();
  for (auto& loop : loops_) {
    asio::post(loop->io, [loop = loop.get()] {
      loop->BeginStop();
      ++loop->shared.stopAcks;
    });
  }
}

}  // namespace server
