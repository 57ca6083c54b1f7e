#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <cerrno>
#include <cstdio>

#include "server/answer_head.h"
#include "server/client_address.h"
#include "server/http_loop.h"
#include "server/json_reply.h"
#include "server/request_parser.h"
#include "server/router.h"
#include "server/storage.h"
#include "server/worker_pool.h"

namespace server {
namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

constexpr size_t kFirstRead = 1024;               // what an idle connection holds
constexpr size_t kKeptBuffer = 16 * 1024;         // larger read buffers are given back between requests
constexpr std::uint64_t kFileSlice = 1024 * 1024; // sent before other connections get a turn
constexpr size_t kLingerBytes = 256 * 1024;
constexpr auto kLinger = 2s;

// Runs `job` on the pool; resumes on the connection's loop with true, or
// with false at once when the pool's queue is full.
template <class Job>
asio::awaitable<bool> OnPool(WorkerPool& pool, const std::string& key, Job job) {
  return asio::async_initiate<decltype(asio::use_awaitable), void(bool)>(
      [&pool, &key, job = std::move(job)](auto handler) mutable {
        auto executor = asio::get_associated_executor(handler);
        auto resume = std::make_shared<decltype(handler)>(std::move(handler));
        const bool queued = pool.TrySubmit([resume, executor, job]() mutable {
          job();
          asio::post(executor, [resume]() mutable { (*resume)(true); });
        }, key);
        if (!queued) asio::post(executor, [resume]() mutable { (*resume)(false); });
      },
      asio::use_awaitable);
}

void RunHandler(const Router::Route& route, const Request& req, Response& res, const HttpServer::Hooks& hooks) {
  try {
    route.handler(req, res);
  } catch (const StorageUnavailable& e) {
    if (hooks.storageUnavailable) hooks.storageUnavailable();
    std::fprintf(stderr, "marblemoor-service: request failed: %s\n", e.what());
    res = Response{};
    ReplyError(res, 503, "the service cannot reach its database; try again in a moment");
    res.SetHeader("Retry-After", "1");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "marblemoor-service: request failed: %s\n", e.what());
    res = Response{};
    ReplyError(res, 500, "internal error");
  } catch (...) {
    std::fprintf(stderr, "marblemoor-service: request failed: unknown exception\n");
    res = Response{};
    ReplyError(res, 500, "internal error");
  }
}

// Feeds the parser what the buffer holds already (a request usually comes
// whole in one read), without another trip through the loop. True when the
// head is complete or the parser refused it (`ec`); false when more bytes
// are needed.
bool ParseBuffered(RequestParser& parser, boost::beast::flat_buffer& buffer, boost::system::error_code& ec) {
  while (buffer.size() > 0 && !parser.is_header_done()) {
    const size_t used = parser.put(buffer.data(), ec);
    buffer.consume(used);
    if (ec == http::error::need_more) {
      ec = {};
      return false;
    }
    if (ec) return true;
    if (used == 0) return false;
  }
  return parser.is_header_done();
}

bool ClientWentAway(const boost::system::error_code& ec) {
  return ec == http::error::end_of_stream || ec == asio::error::eof || ec == asio::error::connection_reset ||
         ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor || ec == asio::error::broken_pipe;
}

}  // namespace

Connection::Connection(HttpServer::Loop& loop, tcp::socket socket)
    : loop_(loop), shared_(loop.shared), socket_(std::move(socket)) {
  boost::system::error_code ec;
  socket_.set_option(tcp::no_delay(true), ec);
  // Non-blocking for the sends made straight from the coroutine (WriteAll,
  // SendFile): they return at once when the socket takes no more.
  socket_.non_blocking(true, ec);
  socket_.native_non_blocking(true, ec);
  if (auto peer = socket_.remote_endpoint(ec); !ec) remote_ = peer.address().to_string();
  loop_.connections.insert(this);
}

Connection::~Connection() {
  loop_.connections.erase(this);
  --loop_.dealt;
}

void Connection::Close() {
  if (closed_) return;
  closed_ = true;
  boost::system::error_code ec;
  socket_.close(ec);
}

asio::awaitable<void> Connection::Serve(std::shared_ptr<Connection> self) {
  try {
    co_await self->ServeRequests();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "marblemoor-service: connection failed: %s\n", e.what());
  }
  self->Close();
}

asio::awaitable<void> Connection::ServeRequests() {
  for (bool first = true;; first = false) {
    if (loop_.stopping || closed_) co_return;
    RequestParser parser(shared_.limits);
    waiting_ = true;
    if (!co_await ReadRequest(parser, first)) co_return;
    waiting_ = false;

    Request& req = parser.request();
    req.remoteAddress = ClientAddress(remote_, req, shared_.trustedProxies);
    ++shared_.busy;
    ClearDeadline();
    Response res;
    std::string_view route;
    if (shared_.latencyMs > 0) {
      asio::steady_timer pause(loop_.io, std::chrono::milliseconds(shared_.latencyMs));
      co_await pause.async_wait(kTuple);
    }
    if (const Router::Route* found = shared_.router.Find(req); !found) {
      ReplyError(res, 404, "no such route");
    } else {
      route = found->pattern;
      if (found->work == Router::Work::kQuick || (found->quickNow && found->quickNow())) {
        RunHandler(*found, req, res, shared_.hooks);
      } else {
        co_await HandleOnPool(*found, req, res);
      }
    }
    const bool keepAlive = parser.keep_alive() && !loop_.stopping;
    const bool sent = co_await Answer(req, res, keepAlive, parser.version());
    --shared_.busy;
    Log(req, route, res.status, started_);
    if (!sent) co_return;
    if (!keepAlive) {
      co_await LingeringClose();
      co_return;
    }
    if (buffer_.size() == 0 && buffer_.capacity() > kKeptBuffer) buffer_.shrink_to_fit();
  }
}

asio::awaitable<bool> Connection::ReadRequest(RequestParser& parser, bool first) {
  if (buffer_.size() == 0) {
    // Nothing read yet: a new connection gets the head time to start
    // talking, a kept-alive one the idle time.
    SetDeadline(first ? shared_.limits.headTimeout : shared_.limits.idleTimeout);
    auto [ec, n] = co_await socket_.async_read_some(buffer_.prepare(kFirstRead), kTuple);
    if (ec) co_return false;
    buffer_.commit(n);
  }
  // The whole head must arrive within the head time of its first byte.
  SetDeadline(shared_.limits.headTimeout);
  started_ = Clock::now();
  boost::system::error_code ec;
  size_t n = 0;
  if (!ParseBuffered(parser, buffer_, ec)) std::tie(ec, n) = co_await http::async_read_header(socket_, buffer_, parser, kTuple);
  if (!ec && !parser.is_done()) {
    if (parser.expectsContinue() && !co_await WriteAll("HTTP/1.1 100 Continue\r\n\r\n", {}, false)) co_return false;
    SetDeadline(shared_.limits.bodyTimeout);
    std::tie(ec, n) = co_await http::async_read(socket_, buffer_, parser, kTuple);
  }
  if (!ec) co_return true;
  if (closed_ || (ClientWentAway(ec) && parser.rejectStatus() == 0)) co_return false;
  parser.RejectForError(ec);
  Request& req = parser.request();
  Response res;
  ReplyError(res, parser.rejectStatus(), parser.rejectMessage());
  ClearDeadline();
  const bool sent = co_await Answer(req, res, false, parser.version());
  Log(req, {}, res.status, started_);
  if (sent) co_await LingeringClose();
  co_return false;
}

asio::awaitable<void> Connection::HandleOnPool(const Router::Route& found, Request& req, Response& res) {
  // One client's requests (one token) run in the order they were read, so
  // an update and the requests sent right after it in the same breath see
  // each other's effects as the client meant them.
  const std::string key = req.Header("authorization");
  WorkerPool& pool =
      found.work == Router::Work::kHashing && shared_.hashingPool ? *shared_.hashingPool : shared_.pool;
  const bool ran = co_await OnPool(pool, key, [this, &found, &req, &res] {
    RunHandler(found, req, res, shared_.hooks);
  });
  if (!ran) {
    res = Response{};
    ReplyError(res, 503, "the service is busy; try again in a moment");
    res.SetHeader("Retry-After", "1");
  }
}

asio::awaitable<bool> Connection::Answer(const Request& req, Response& res, bool keepAlive, int version) {
  const bool headOnly = req.method == "HEAD";
  if (res.file) {
    std::shared_ptr<const OpenedFile> file = res.opened;
    if (!file) {
      const int fd = ::open(res.file->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      struct stat info {};
      if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        file = std::make_shared<const OpenedFile>(fd, static_cast<std::uint64_t>(info.st_size));
      } else if (fd >= 0) {
        ::close(fd);
      }
    }
    if (file) {
      const std::string head = RenderAnswerHead(res, {file->size, keepAlive, version});
      const bool body = !headOnly && file->size > 0;
      if (!co_await WriteAll(head, {}, body)) co_return false;
      co_return !body || co_await SendFile(file->fd, file->size);
    }
    res = Response{};
    ReplyError(res, 404, "no such file");
  }
  const std::string_view body = res.BodyBytes();
  const std::string head = RenderAnswerHead(res, {body.size(), keepAlive, version});
  co_return co_await WriteAll(head, headOnly ? std::string_view() : body, false);
}

asio::awaitable<bool> Connection::WriteAll(std::string_view first, std::string_view second, bool more) {
  const size_t total = first.size() + second.size();
  const int flags = more ? MSG_MORE : 0;
  for (size_t done = 0; done < total;) {
    SetDeadline(shared_.limits.sendTimeout);
    std::array<asio::const_buffer, 2> pieces;
    if (done < first.size()) {
      pieces = {asio::buffer(first.substr(done)), asio::buffer(second)};
    } else {
      pieces = {asio::buffer(second.substr(done - first.size())), asio::const_buffer()};
    }
    // Sent straight away: an answer usually fits the socket's buffer, and
    // then no operation goes through the loop's queue. Only a full buffer
    // waits for the socket to take more.
    boost::system::error_code ec;
    const size_t n = socket_.send(pieces, flags, ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
      auto [error] = co_await socket_.async_wait(tcp::socket::wait_write, kTuple);
      if (error) co_return false;
      continue;
    }
    if (ec == asio::error::interrupted) continue;
    if (ec) co_return false;
    done += n;
  }
  ClearDeadline();
  co_return true;
}

asio::awaitable<bool> Connection::SendFile(int fd, std::uint64_t size) {
  off_t offset = 0;
  std::uint64_t sinceTurn = 0;
  while (static_cast<std::uint64_t>(offset) < size) {
    SetDeadline(shared_.limits.sendTimeout);
    const auto want = static_cast<size_t>(std::min<std::uint64_t>(size - offset, kFileSlice));
    const ssize_t n = ::sendfile(socket_.native_handle(), fd, &offset, want);
    if (n > 0) {
      sinceTurn += static_cast<std::uint64_t>(n);
      if (sinceTurn >= kFileSlice) {
        sinceTurn = 0;
        co_await asio::post(loop_.io, asio::use_awaitable);  // let the loop's other connections in
        if (closed_) co_return false;
      }
      continue;
    }
    if (n == 0) co_return false;  // the file shrank under us; the length sent cannot be kept
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) co_return false;
    auto [ec] = co_await socket_.async_wait(tcp::socket::wait_write, kTuple);
    if (ec) co_return false;
  }
  ClearDeadline();
  co_return true;
}

asio::awaitable<void> Connection::LingeringClose() {
  // Reading what the client still sends keeps the kernel from answering it
  // with a reset that could destroy the answer before the client reads it.
  boost::system::error_code ec;
  socket_.shutdown(tcp::socket::shutdown_send, ec);
  SetDeadline(std::chrono::duration_cast<std::chrono::milliseconds>(kLinger));
  std::array<char, 4096> sink;
  for (size_t total = 0; total < kLingerBytes && !closed_;) {
    auto [error, n] = co_await socket_.async_read_some(asio::buffer(sink), kTuple);
    if (error) break;
    total += n;
  }
  Close();
}

void Connection::Log(const Request& req, std::string_view route, int status, Clock::time_point started) {
  if (!shared_.hooks.answered) return;
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  shared_.hooks.answered(AnsweredRequest{req.method, route, req.path, status, ms});
}

}  // namespace server
