/*
 * Answers HTTPS requests on the loopback address from one background thread, so a test can run its
 * client on the thread it already has. The constructor loads the certificate and key, listens,
 * queues the accept coroutine and then starts the thread; each accepted connection gets a
 * coroutine that shakes hands and then answers in a loop. If setup fails, the reason stays in
 * problem_, port_ stays 0 and no thread starts. The certificate writer is independent of the
 * server and makes a file pair the constructor can load.
 */
#include "tests/support/tls_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <cstdio>
#include <thread>

namespace testsupport {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {

// With this token co_await hands back the error code as a value instead of throwing, so a
// coroutine can end with a plain co_return.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

}  // namespace

struct TlsServer::State {
  // The context outlives the loop, whose end destroys the connections.
  asio::ssl::context tls{asio::ssl::context::tls_server};
  // One thread runs this loop, so the coroutines never overlap and need no locks among themselves.
  asio::io_context io{1};
  std::optional<tcp::acceptor> acceptor;
  std::thread thread;
  std::string body;
  // Points to the owner's counter; the owner's destructor joins the thread before that counter
  // goes away.
  std::atomic<int>* handled = nullptr;

  asio::awaitable<void> Serve(tcp::socket socket) {
    beast::ssl_stream<beast::tcp_stream> stream(std::move(socket), tls);
    // Set once, outside the request loop, so the ten seconds cover the whole connection and not
    // one request.
    beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(10));
    auto [ec] = co_await stream.async_handshake(asio::ssl::stream_base::server, kTuple);
    if (ec) co_return;
    beast::flat_buffer buffer;
    for (;;) {
      http::request<http::string_body> req;
      std::tie(ec, std::ignore) = co_await http::async_read(stream, buffer, req, kTuple);
      if (ec) co_return;
      // Counted before the answer is written, so a client that has its answer finds the count
      // already raised.
      ++*handled;
      http::response<http::string_body> res{http::status::ok, req.version()};
      res.set(http::field::content_type, "application/json");
      res.body() = body;
      res.keep_alive(req.keep_alive());
      // Sets the content length from the body, so it has to follow the body's assignment.
      res.prepare_payload();
      std::tie(ec, std::ignore) = co_await http::async_write(stream, res, kTuple);
      if (ec || !req.keep_alive()) co_return;
    }
  }

  asio::awaitable<void> Accept() {
    for (;;) {
      auto [ec, socket] = co_await acceptor->async_accept(kTuple);
      if (ec) co_return;
      asio::co_spawn(io, Serve(std::move(socket)), asio::detached);
    }
  }
};

TlsServer::TlsServer(const std::filesystem::path& certificate, const std::filesystem::path& key, std::string body)
    : state_(std::make_unique<State>()) {
  state_->body = std::move(body);
  state_->handled = &handled_;
  boost::system::error_code ec;
  state_->tls.use_certificate_chain_file(certificate.string(), ec);
  if (!ec) state_->tls.use_private_key_file(key.string(), asio::ssl::context::pem, ec);
  if (ec) {
    problem_ = "cannot use the certificate or key: " + ec.message();
    return;
  }
  tcp::acceptor& acceptor = state_->acceptor.emplace(state_->io);
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    problem_ = "cannot listen: " + ec.message();
    return;
  }
  port_ = acceptor.local_endpoint(ec).port();
  // Queued before the thread starts, because run() returns at once when the loop has no work.
  asio::co_spawn(state_->io, state_->Accept(), asio::detached);
  state_->thread = std::thread([state = state_.get()] { state->io.run(); });
}

TlsServer::~TlsServer() {
  // Stopping makes run() return with connections still open; the join then ensures that no
  // coroutine is running when the state is destroyed.
  state_->io.stop();
  if (state_->thread.joinable()) state_->thread.join();
}

bool WriteSelfSignedCertificate(const std::filesystem::path& certificate, const std::filesystem::path& key) {
  EVP_PKEY* pkey = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  bool ok = pkey && cert;
  if (ok) {
    // The version field counts from zero, so 2 means X.509 version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, pkey);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    // The signature covers the fields set above, so signing comes last; it returns the signature's
    // size, or 0 on failure.
    ok = X509_sign(cert, pkey, EVP_sha256()) > 0;
  }
  if (ok) {
    FILE* c = std::fopen(certificate.c_str(), "w");
    FILE* k = std::fopen(key.c_str(), "w");
    ok = c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
  }
  X509_free(cert);
  EVP_PKEY_free(pkey);
  return ok;
}

}  // namespace testsupport
