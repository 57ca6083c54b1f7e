/*
 * Checks that the curl client refuses a TLS server whose certificate it can't verify, and that it
 * does so before any request is handled. A second client, built on Boost and told to trust the
 * same certificate, then gets an answer, which shows that the refusal came from verification and
 * not from a broken server.
 */
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <optional>

#include "platform/http.h"
#include "poll_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_server.h"

using namespace std::chrono_literals;

namespace {

// The status of a GET over TLS from a client that trusts `certificate`.
int TrustingGet(int port, const std::filesystem::path& certificate) {
  namespace asio = boost::asio;
  namespace http = boost::beast::http;
  asio::io_context io;
  asio::ssl::context tls(asio::ssl::context::tls_client);
  // One error code runs through the steps from connect to read, each of which is skipped once an
  // earlier one failed. Any such failure is returned as 0, which no HTTP status uses.
  boost::system::error_code ec;
  tls.load_verify_file(certificate.string(), ec);
  tls.set_verify_mode(asio::ssl::verify_peer);
  asio::ssl::stream<asio::ip::tcp::socket> stream(io, tls);
  stream.lowest_layer().connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
  if (!ec) stream.handshake(asio::ssl::stream_base::client, ec);
  if (ec) return 0;
  http::request<http::empty_body> req{http::verb::get, "/health", 11};
  req.set(http::field::host, "127.0.0.1");
  http::write(stream, req, ec);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> res;
  if (!ec) http::read(stream, buffer, res, ec);
  return ec ? 0 : res.result_int();
}

TEST(CurlHttpTls, AServerWhoseCertificateCannotBeVerifiedGetsNoRequest) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteSelfSignedCertificate(dir / "cert.pem", dir / "key.pem"));
  testsupport::TlsServer server(dir / "cert.pem", dir / "key.pem", R"({"version":"3.0.0"})");
  ASSERT_GT(server.port(), 0) << server.problem();

  auto http = platform::MakeCurlHttp();
  std::optional<platform::HttpResponse> answer;
  // The callback runs while PollUntil polls, so answer has to outlive that loop.
  http->Send({"GET", "https://127.0.0.1:" + std::to_string(server.port()) + "/health", {}, {}},
             [&](const platform::HttpResponse& r) { answer = r; });
  ASSERT_TRUE(nettest::PollUntil(*http, [&] { return answer.has_value(); }, 10s));

  EXPECT_EQ(answer->status, 0);
  EXPECT_EQ(answer->body, "");
  // Status 0 alone would also fit a refused connection; the error text ties the failure to the
  // certificate.
  EXPECT_NE(answer->error.find("certificate"), std::string::npos) << answer->error;
  EXPECT_EQ(server.handled(), 0);
  // The server itself answers a client that trusts its certificate.
  EXPECT_EQ(TrustingGet(server.port(), dir / "cert.pem"), 200);
  // Exactly one, so the refused attempt wasn't counted late either.
  EXPECT_EQ(server.handled(), 1);
}

}  // namespace
