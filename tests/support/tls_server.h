#pragma once
// A small HTTPS server on 127.0.0.1 for tests of the client's certificate
// checks: it answers every request with 200 and a fixed JSON body and
// counts the requests that got through the TLS handshake to it.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace testsupport {

class TlsServer {
 public:
  // Serves with the PEM certificate chain and key in these files on a
  // free port, on a thread of its own, until destroyed.
  TlsServer(const std::filesystem::path& certificate, const std::filesystem::path& key, std::string body);
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  // 0 when the certificate or key could not be used or nothing listens.
  int port() const { return port_; }
  const std::string& problem() const { return problem_; }
  // Requests read after a completed handshake.
  int handled() const { return handled_.load(); }

 private:
  struct State;
  std::unique_ptr<State> state_;
  int port_ = 0;
  std::string problem_;
  std::atomic<int> handled_{0};
};

// A fresh self-signed certificate for 127.0.0.1 and its key (P-256),
// valid for an hour; false when they could not be made.
bool WriteSelfSignedCertificate(const std::filesystem::path& certificate, const std::filesystem::path& key);

}  // namespace testsupport
