/*
 * Sends one HTTP/1.1 request at a time and blocks until its answer or an error is there. Send
 * builds the request and runs the Exchange coroutine to its end on the client's own io_context;
 * Exchange connects when no stream is held, and Try writes, reads and decides whether the stream
 * stays for the next call. Stream and read buffer live in State, so calls on one client must not
 * overlap. Network failures come back as an HttpAnswer with status 0 and an error text, not as
 * exceptions.
 */
#include "tests/support/http_client.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <cctype>
#include <optional>

namespace testsupport {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {

// Makes each awaited operation return its error code as a value instead of throwing, so Connect
// and Try can branch on ec.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr std::uint64_t kMaxBody = 512ull * 1024 * 1024;
constexpr std::uint32_t kMaxHead = 64 * 1024;

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool CarriesBody(std::string_view method) {
  return method == "POST" || method == "PUT" || method == "DELETE" || method == "PATCH";
}

}  // namespace

std::string HttpAnswer::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) return value;
  }
  return {};
}

struct HttpClient::State {
  std::string host;
  int port = 0;
  std::chrono::milliseconds timeout{30'000};
  bool keepAlive = true;
  asio::io_context io{1};
  // Empty means not connected. Declared after io so that it is destroyed first, as its socket and
  // timer belong to that context.
  std::optional<beast::tcp_stream> stream;
  beast::flat_buffer buffer;

  asio::awaitable<beast::error_code> Connect() {
    tcp::resolver resolver(io);
    auto [ec, found] = co_await resolver.async_resolve(host, std::to_string(port), kTuple);
    if (ec) co_return ec;
    stream.emplace(io);
    // Bytes left over from the old connection would otherwise be parsed as the start of the new
    // one's answer.
    buffer.clear();
    stream->expires_after(timeout);
    std::tie(ec, std::ignore) = co_await stream->async_connect(found, kTuple);
    if (ec) co_return ec;
    stream->socket().set_option(tcp::no_delay(true), ec);
    co_return beast::error_code{};
  }

  // One try on the open connection. `fresh` is false when nothing of an
  // answer came back on a connection that had served before: the server
  // closed it while idle, and the request may go again on a new one.
  asio::awaitable<HttpAnswer> Try(const http::request<http::string_body>& req, bool& fresh) {
    HttpAnswer answer;
    stream->expires_after(timeout);
    auto [ec, written] = co_await http::async_write(*stream, req, kTuple);
    http::response_parser<http::string_body> parser;
    parser.body_limit(kMaxBody);
    parser.header_limit(kMaxHead);
    if (!ec) std::tie(ec, std::ignore) = co_await http::async_read(*stream, buffer, parser, kTuple);
    if (ec) {
      fresh = parser.got_some();
      answer.error = ec.message();
      stream.reset();
      co_return answer;
    }
    fresh = true;
    const auto& res = parser.get();
    answer.status = static_cast<int>(res.result_int());
    for (const auto& field : res) answer.headers.emplace_back(field.name_string(), field.value());
    answer.body = res.body();
    // Either side can end the connection; an empty stream makes the next Exchange connect anew.
    if (!keepAlive || !res.keep_alive()) stream.reset();
    co_return answer;
  }

  asio::awaitable<HttpAnswer> Exchange(http::request<http::string_body> req) {
    const bool reused = stream.has_value();
    if (!reused) {
      if (beast::error_code ec = co_await Connect()) {
        stream.reset();
        co_return HttpAnswer{0, {}, {}, "cannot connect to " + host + ":" + std::to_string(port) + ": " + ec.message()};
      }
    }
    bool fresh = true;
    HttpAnswer answer = co_await Try(req, fresh);
    // Only a reused connection that gave no byte of an answer gets a second try. A failure on a
    // new connection, or partway through an answer, goes to the caller, so a request is written at
    // most twice.
    if (answer || fresh || !reused) co_return answer;
    if (beast::error_code ec = co_await Connect()) {
      stream.reset();
      co_return HttpAnswer{0, {}, {}, "cannot connect again: " + ec.message()};
    }
    co_return co_await Try(req, fresh);
  }
};

HttpClient::HttpClient(std::string host, int port) : state_(std::make_unique<State>()) {
  state_->host = std::move(host);
  state_->port = port;
}

// Defaulted here, where State is complete, as unique_ptr needs that to delete it.
HttpClient::~HttpClient() = default;
// A moved-from client has no State, so it may only be destroyed or assigned to.
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

void HttpClient::SetTimeout(std::chrono::milliseconds timeout) { state_->timeout = timeout; }

void HttpClient::SetKeepAlive(bool keepAlive) {
  state_->keepAlive = keepAlive;
  if (!keepAlive) state_->stream.reset();
}

HttpAnswer HttpClient::Send(std::string_view method, std::string_view target, std::string_view body,
                            const HttpHeaders& headers, std::string_view contentType) {
  http::request<http::string_body> req;
  req.method_string(method);
  req.target(target);
  req.version(11);
  req.set(http::field::host, state_->host + ":" + std::to_string(state_->port));
  for (const auto& [name, value] : headers) req.insert(name, value);
  if ((CarriesBody(method) || !body.empty()) && req.find(http::field::content_type) == req.end()) {
    req.set(http::field::content_type, contentType);
  }
  if (!state_->keepAlive) req.set(http::field::connection, "close");
  req.body() = std::string(body);
  // An empty POST still says Content-Length: 0, so the server knows that no body follows.
  if (CarriesBody(method) || !body.empty()) req.content_length(body.size());

  HttpAnswer answer;
  std::exception_ptr failure;
  asio::co_spawn(state_->io, state_->Exchange(std::move(req)), [&](std::exception_ptr e, HttpAnswer result) {
    failure = e;
    answer = std::move(result);
  });
  // After an earlier run() the context is stopped and would return at once without running the
  // coroutine; restart clears that. run() comes back only when the coroutine has finished, so the
  // references captured above stay valid.
  state_->io.restart();
  state_->io.run();
  if (failure) {
    state_->stream.reset();
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      answer = HttpAnswer{0, {}, {}, e.what()};
    }
  }
  return answer;
}

}  // namespace testsupport
