#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/http.h"
#include "poll_loop.h"

using namespace std::chrono_literals;

namespace {

// Writes a fresh self-signed certificate for 127.0.0.1 and its key.
bool WriteSelfSignedCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  bool ok = key && cert;
  if (ok) {
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    ok = X509_sign(cert, key, EVP_sha256()) > 0;
  }
  if (ok) {
    FILE* c = std::fopen(certFile.c_str(), "w");
    FILE* k = std::fopen(keyFile.c_str(), "w");
    ok = c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok;
}

TEST(CurlHttpTls, AServerWhoseCertificateCannotBeVerifiedGetsNoRequest) {
  std::string pattern = (std::filesystem::temp_directory_path() / "mm-tls-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  ASSERT_TRUE(WriteSelfSignedCertificate(dir / "cert.pem", dir / "key.pem"));

  httplib::SSLServer server((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
  ASSERT_TRUE(server.is_valid());
  std::atomic<int> handled{0};
  server.Get("/health", [&](const httplib::Request&, httplib::Response& res) {
    ++handled;
    res.set_content(R"({"version":"3.0.0"})", "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread thread([&] { server.listen_after_bind(); });

  auto http = platform::MakeCurlHttp();
  std::optional<platform::HttpResponse> answer;
  http->Send({"GET", "https://127.0.0.1:" + std::to_string(port) + "/health", {}, {}},
             [&](const platform::HttpResponse& r) { answer = r; });
  const bool answered = nettest::PollUntil(*http, [&] { return answer.has_value(); }, 10s);

  server.stop();
  thread.join();
  std::filesystem::remove_all(dir);

  ASSERT_TRUE(answered);
  EXPECT_EQ(answer->status, 0);
  EXPECT_EQ(answer->body, "");
  EXPECT_NE(answer->error.find("certificate"), std::string::npos) << answer->error;
  EXPECT_EQ(handled.load(), 0);
}

}  // namespace
