/*
 * Runs a throwaway PostgreSQL server by composing shell command lines for initdb and pg_ctl.
 * Shared() builds one cluster for the whole program through Create(), which finds the programs,
 * makes a folder, picks a port, initialises the data and starts the server, in that order.
 * Stopping and starting reuse the same folder, port and user prefix, so a restart keeps both the
 * data and the address. The destructor stops the server before deleting the folder it runs in.
 */
#include "pg_cluster.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace testsupport {
namespace {

// The address leaves the port at 0, so the kernel picks a free one and getsockname() reads it
// back. The socket is closed again so that the server can bind the port itself. A failure gives 0.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0) {
    port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

std::string FindServerPrograms() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Newest version first; initdb and pg_ctl must both be in the same folder, so the two never come
  // from different versions.
  for (const char* version : {"17", "16", "15"}) {
    const fs::path bin = fs::path("/usr/lib/postgresql") / version / "bin";
    if (fs::exists(bin / "initdb", ec) && fs::exists(bin / "pg_ctl", ec)) return bin.string();
  }
  return {};
}

}  // namespace

PgCluster* PgCluster::Shared(std::string* whyNot) {
  static std::once_flag once;
  static std::unique_ptr<PgCluster> cluster;
  static std::string why;
  // The outcome is kept either way: after a failed first attempt, later calls return null with the
  // same reason and do not try again.
  std::call_once(once, [] {
    std::unique_ptr<PgCluster> made(new PgCluster());
    if (made->Create(why)) cluster = std::move(made);
  });
  if (!cluster && whyNot) *whyNot = why;
  return cluster.get();
}

bool PgCluster::Create(std::string& why) {
  bin_ = FindServerPrograms();
  if (bin_.empty()) {
    why = "PostgreSQL's server programs are not installed (apt-get install postgresql)";
    return false;
  }
  // mkdtemp() replaces the X's in place, so it needs a writable string. dir_ is set only once the
  // folder exists, and the destructor relies on that to know whether there is anything to remove.
  std::string pattern = (std::filesystem::temp_directory_path() / "mm-pg-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    why = "mkdtemp failed";
    return false;
  }
  dir_ = pattern;
  if (::geteuid() == 0) {
    // initdb refuses to run as root: the cluster belongs to "postgres".
    passwd* user = ::getpwnam("postgres");
    if (!user || ::chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0) {
      why = "running as root and there is no postgres user to own the cluster";
      return false;
    }
    // The trailing space lets this be put straight in front of a program path; it stays empty for
    // an ordinary user.
    asUser_ = "runuser -u postgres -- ";
  }
  port_ = FreePort();
  const std::string data = dir_ + "/data";
  const std::string init = asUser_ + bin_ + "/initdb -D " + data +
                           " -A trust -U postgres -E UTF8 --no-sync > " + dir_ + "/initdb.log 2>&1";
  if (std::system(init.c_str()) != 0) {
    why = "initdb failed; see " + dir_ + "/initdb.log";
    return false;
  }
  if (!StartServer()) {
    why = "the cluster did not start; see " + dir_ + "/server.log";
    return false;
  }
  return true;
}

bool PgCluster::StartServer() {
  // With -w, pg_ctl returns only when the server is up or 60 seconds have passed, so true means it
  // can be connected to. The Unix socket goes into the cluster's own folder, and fsync is off
  // because the data need not survive a crash.
  const std::string start = asUser_ + bin_ + "/pg_ctl -D " + dir_ + "/data -l " + dir_ + "/server.log -w -t 60 -o \"-p " +
                            std::to_string(port_) + " -k " + dir_ +
                            " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200\" start >> " + dir_ +
                            "/pg_ctl.log 2>&1";
  return std::system(start.c_str()) == 0;
}

bool PgCluster::StopServer() {
  const std::string stop = asUser_ + bin_ + "/pg_ctl -D " + dir_ + "/data -m fast -w -t 60 stop >> " + dir_ +
                           "/pg_ctl.log 2>&1";
  return std::system(stop.c_str()) == 0;
}

PgCluster::~PgCluster() {
  if (dir_.empty()) return;
  // Immediate mode skips the orderly shutdown, which would be wasted on data deleted right after.
  const std::string stop = asUser_ + bin_ + "/pg_ctl -D " + dir_ + "/data -m immediate -w stop > /dev/null 2>&1";
  [[maybe_unused]] int rc = std::system(stop.c_str());
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string PgCluster::NewDatabase() {
  const std::string root = "postgresql://postgres@127.0.0.1:" + std::to_string(port_);
  // The counter separates databases within one process: process 4321 gets mm_test_4321_1, then
  // mm_test_4321_2.
  const std::string name = "mm_test_" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
  PGconn* conn = PQconnectdb((root + "/postgres").c_str());
  if (PQstatus(conn) == CONNECTION_OK) PQclear(PQexec(conn, ("CREATE DATABASE " + name).c_str()));
  PQfinish(conn);
  return root + "/" + name;
}

}  // namespace testsupport
