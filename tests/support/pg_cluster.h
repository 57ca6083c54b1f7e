#pragma once
// A throw-away PostgreSQL cluster for tests: initdb in a temporary folder,
// started on a free loopback port and stopped (and removed) at the end of
// the test program. Only when PostgreSQL's server programs are installed;
// otherwise Shared() is null and says why.
#include <memory>
#include <string>

namespace testsupport {

class PgCluster {
 public:
  // The cluster of this test program, started on first use.
  static PgCluster* Shared(std::string* whyNot = nullptr);
  ~PgCluster();

  // A new empty database in the cluster; its postgresql:// address.
  std::string NewDatabase();
  int port() const { return port_; }

  // Stops the server (fast: open connections are cut) and starts it again
  // on the same port, as a restart of the database machine would. Only for
  // test programs that own their cluster alone (one test per process).
  bool StopServer();
  bool StartServer();

 private:
  PgCluster() = default;
  bool Create(std::string& why);

  std::string dir_;
  std::string bin_;
  std::string asUser_;  // "runuser -u postgres -- " when running as root
  int port_ = 0;
  int databases_ = 0;
};

}  // namespace testsupport
