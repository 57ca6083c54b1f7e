// The HTTP server in this process, with routes made for the test: the
// bounded worker pool, deadlines, the stop, and answers a route shapes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "gate.h"
#include "raw_http.h"
#include "server/http_server.h"
#include "server/json_reply.h"
#include "server/router.h"
#include "server/worker_pool.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;
using servertest::Gate;
using servertest::RawRequest;

namespace {

// Opens a plain loopback connection and hands the descriptor to the caller, who must close it. A
// failed connect gives -1, which the stop test uses to tell that the server no longer accepts.
int Connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when the server closed the connection within the bound.
bool ClosedWithin(int fd, std::chrono::milliseconds bound) {
  // A steady clock keeps the bound right when the system time is changed.
  const auto until = std::chrono::steady_clock::now() + bound;
  char chunk[4096];
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    // Waits in slices of 50 ms, so the loop gets back to the time check even when nothing arrives.
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    // Zero is an orderly close and a negative result an error such as a reset; both count as
    // closed. Received bytes are dropped, so an answer sent before the close does not end the
    // wait.
    if (n <= 0) return true;
  }
  return false;
}

// Each test calls Start once with its own limits and pool size, which brings up a server inside
// the test process. Handlers therefore reach the gate directly, and the memory test can measure
// the server by measuring itself.
class HttpServerTest : public ::testing::Test {
 protected:
  // All routes are added before the server is built and run. The default of one worker and one
  // queue place makes a full pool easy to reach.
  void Start(server::HttpLimits limits = {}, size_t workers = 1, size_t queue = 1) {
    router.Get("/quick", [](const server::Request&, server::Response& res) { server::ReplyJson(res, 200, {{"q", 1}}); },
               server::Router::Work::kQuick);
    // Holds a pool worker until the test opens the gate, which lets tests put a request in flight
    // without sleeping.
    router.Get("/slow", [this](const server::Request&, server::Response& res) {
      gate.Wait();
      server::ReplyJson(res, 200, {{"slow", true}});
    });
    router.Get("/throws", [](const server::Request&, server::Response&) { throw std::runtime_error("boom"); });
    router.Get("/headers", [](const server::Request&, server::Response& res) {
      res.SetContent("x", "text/plain");
      res.SetHeader("X-Fine", "yes");
      // Sent as it stands, this value would end its line and add a second header of the handler's
      // choosing. The two headers below try a name with a space and a length that contradicts the
      // one-byte body.
      res.SetHeader("X-Split", "a\r\nSet-Cookie: forged=1");
      res.SetHeader("Bad Name", "v");
      res.SetHeader("Content-Length", "999");
    });
    // Reads bigFile when a request comes in, so a test must set it before asking for this route.
    router.Get("/big", [this](const server::Request&, server::Response& res) {
      res.contentType = "application/octet-stream";
      res.file = bigFile;
    }, server::Router::Work::kQuick);
    router.Post("/echo", [](const server::Request& req, server::Response& res) {
      res.SetContent(req.body, "text/plain");
    });
    pool = std::make_unique<server::WorkerPool>(workers, queue);
    server::HttpServer::Settings settings;
    settings.ioThreads = 2;
    settings.limits = limits;
    server::HttpServer::Hooks hooks;
    // Takes a lock because the server runs on threads other than the test's own.
    hooks.answered = [this](const server::AnsweredRequest& a) {
      std::lock_guard lock(logMutex);
      statuses.push_back(a.status);
    };
    http = std::make_unique<server::HttpServer>(settings, router, *pool, hooks);
    ASSERT_EQ(http->Bind(), "");
    // Read after Bind, when the port has been settled.
    port = http->port();
    // Run blocks until the server has stopped, so it gets a thread of its own. Its future lets the
    // stop tests see whether it has returned.
    running = std::async(std::launch::async, [this] { http->Run(); });
  }
  // The gate opens first, since a handler still waiting there would hold up the shutdown. Waiting
  // for Run then keeps the server from being destroyed while it is in use. Some tests have already
  // called Stop, so a second call must do no harm.
  void TearDown() override {
    gate.Open();
    if (http) {
      http->Stop();
      running.wait();
    }
  }
  // Asks from another thread, so the test can go on while the request is held. The caller must
  // keep the future: dropping it would block until the answer arrives.
  std::future<servertest::RawAnswer> GetLater(const std::string& path) {
    return std::async(std::launch::async, [this, path] { return servertest::RawGet(port, path); });
  }

  // Members are destroyed from last to first. The server thus goes before the pool and router it
  // was built with, and the gate that handlers wait on goes last.
  Gate gate;
  std::filesystem::path bigFile;
  server::Router router;
  std::unique_ptr<server::WorkerPool> pool;
  std::unique_ptr<server::HttpServer> http;
  std::future<void> running;
  int port = 0;
  std::mutex logMutex;
  std::vector<int> statuses;
};

TEST_F(HttpServerTest, AFullPoolAnswers503WithAMessageWhileQuickRoutesGoOn) {
  Start({}, 1, 1);
  auto first = GetLater("/slow");
  // The worker must be held before the second request is sent, or it would be unclear which one
  // runs and which one queues.
  ASSERT_TRUE(gate.WaitForWaiting(1));
  auto second = GetLater("/slow");  // waits in the queue
  ASSERT_TRUE(pool->WaitQueued(1, 5s));
  ASSERT_EQ(pool->Queued(), 1u);

  // One request runs and one fills the single queue place, so this third one has nowhere to go and
  // is refused at once.
  const auto refused = servertest::RawGet(port, "/slow");
  EXPECT_EQ(refused.status, 503);
  EXPECT_NE(refused.head.find("Retry-After: 1"), std::string::npos);
  EXPECT_TRUE(nlohmann::json::parse(refused.body)["message"].is_string()) << refused.body;
  EXPECT_EQ(servertest::RawGet(port, "/quick").status, 200);  // not behind the pool

  // The gate stays open, so the queued request passes straight through once the worker takes it
  // up.
  gate.Open();
  EXPECT_EQ(first.get().status, 200);
  EXPECT_EQ(second.get().status, 200);
}

TEST_F(HttpServerTest, AFailingHandlerAnswers500AndRouteHeadersCannotBreakTheFraming) {
  Start({}, 2, 8);
  const auto failed = servertest::RawGet(port, "/throws");
  EXPECT_EQ(failed.status, 500);
  // The client gets a fixed text; the exception's own boom does not appear.
  EXPECT_EQ(nlohmann::json::parse(failed.body)["message"], "internal error");

  const auto shaped = servertest::RawGet(port, "/headers");
  EXPECT_EQ(shaped.status, 200);
  EXPECT_NE(shaped.head.find("X-Fine: yes"), std::string::npos);
  EXPECT_EQ(shaped.head.find("forged"), std::string::npos) << shaped.head;
  EXPECT_EQ(shaped.head.find("Bad Name"), std::string::npos) << shaped.head;
  // The length comes from the one-byte body, and the 999 set by the handler is dropped.
  EXPECT_NE(shaped.head.find("Content-Length: 1\r\n"), std::string::npos) << shaped.head;
  EXPECT_EQ(shaped.head.find("999"), std::string::npos) << shaped.head;
  EXPECT_EQ(shaped.body, "x");

  const std::string body(100000, 'b');
  const auto echoed = RawRequest(port, "POST /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                                           std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_EQ(echoed.status, 200);
  EXPECT_EQ(echoed.body, body);
}

TEST_F(HttpServerTest, SlowHeadsAndIdleConnectionsAreClosedAtTheirDeadlines) {
  server::HttpLimits limits;
  // The head deadline counts from the start of the head. Bytes arrive about 40 ms apart, well
  // inside the idle time of 300 ms, so it is the head deadline that has to cut the slow sender.
  limits.headTimeout = 400ms;
  limits.idleTimeout = 300ms;
  Start(limits, 1, 4);

  // A head sent a byte at a time never gets longer than the head deadline,
  // however steadily the bytes come.
  const int slow = Connect(port);
  ASSERT_GE(slow, 0);
  // At 141 bytes and up to 40 ms each, the head would take about 5.6 seconds, far beyond 400 ms.
  // The cut should come after roughly ten bytes.
  const std::string head = "GET /quick HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(100, 'p') + "\r\n\r\n";
  bool cut = false;
  for (size_t i = 0; i < head.size() && !cut; ++i) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it the signal would
    // end the test process.
    if (::send(slow, &head[i], 1, MSG_NOSIGNAL) != 1) cut = true;
    pollfd p{slow, POLLIN, 0};
    if (::poll(&p, 1, 40) > 0) cut = true;  // closed (or answered, which fails below)
  }
  EXPECT_TRUE(cut) << "the whole slow head went through";
  char byte;
  // A positive result would be bytes of an answer. Zero or an error means the connection closed
  // without one.
  EXPECT_LE(::recv(slow, &byte, 1, MSG_DONTWAIT), 0) << "a slow head was answered";
  ::close(slow);

  // A connection that never speaks, and one that went quiet after a request.
  const int silent = Connect(port);
  const int kept = Connect(port);
  ASSERT_GE(silent, 0);
  ASSERT_GE(kept, 0);
  const std::string request = "GET /quick HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_EQ(::send(kept, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  // The bound of 5 seconds is loose on purpose, so a busy machine does not fail the test.
  EXPECT_TRUE(ClosedWithin(silent, 5s));
  EXPECT_TRUE(ClosedWithin(kept, 5s));
  ::close(silent);
  ::close(kept);
}

// Reads this process's resident memory from Linux's status file. The number after the
// six-character label is in kB; stol skips the blanks before it and stops at the unit. Gives -1
// when the line is not found.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

TEST_F(HttpServerTest, LargeFilesGoFromDiskWithoutTheirBytesInMemory) {
  testsupport::TempDir dir;
  bigFile = dir / "big.bin";
  constexpr size_t kSize = 64u << 20;
  {
    // The stream lives in its own block, so the file is flushed and closed before the server reads
    // it. It is written as 64 blocks of 1 MiB.
    std::ofstream out(bigFile, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < kSize / block.size(); ++i) {
      block[0] = static_cast<char>(i);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  Start({}, 1, 4);
  // Taken once the server is up, so its threads and buffers are not counted as growth.
  const long before = ResidentKb();
  // Eight readers that take their time: a copy of the file per reader
  // would be half a gigabyte.
  constexpr int kReaders = 8;
  std::vector<int> fds;
  const std::string request = "GET /big HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  for (int i = 0; i < kReaders; ++i) {
    fds.push_back(Connect(port));
    ASSERT_GE(fds.back(), 0);
    ASSERT_EQ(::send(fds.back(), request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  }
  std::vector<size_t> received(kReaders, 0);
  long peak = before;
  std::vector<char> chunk(256 * 1024);
  std::string firstBytes;
  // Reads from the connections in turn, so all eight downloads overlap and copies held per reader
  // would add up. The loop ends after a round in which no connection gave any bytes.
  for (bool open = true; open;) {
    open = false;
    for (int i = 0; i < kReaders; ++i) {
      if (fds[i] < 0) continue;
      const ssize_t n = ::recv(fds[i], chunk.data(), chunk.size(), 0);
      if (n <= 0) {
        ::close(fds[i]);
        fds[i] = -1;
        continue;
      }
      // The head may arrive in several pieces, so the first reader's bytes are gathered until
      // there are at least 200.
      if (i == 0 && firstBytes.size() < 200) firstBytes.append(chunk.data(), static_cast<size_t>(n));
      received[i] += static_cast<size_t>(n);
      open = true;
    }
    peak = std::max(peak, ResidentKb());
  }
  EXPECT_NE(firstBytes.find("Content-Length: " + std::to_string(kSize)), std::string::npos) << firstBytes;
  for (int i = 0; i < kReaders; ++i) EXPECT_GT(received[i], kSize) << i;  // head and every byte
  // The allowance of 65536 KB equals one copy of the file, so eight buffered copies would go far
  // past it.
  EXPECT_LT(peak - before, 64L * 1024) << "resident memory grew by " << (peak - before) << " KB";
}

TEST_F(HttpServerTest, StopClosesWaitingConnectionsAndLetsAnAnswerInFlightFinish) {
  Start({}, 1, 4);
  const int idle = Connect(port);
  ASSERT_GE(idle, 0);
  auto inFlight = GetLater("/slow");
  // Makes sure the handler is running before the stop, so the request counts as in flight.
  ASSERT_TRUE(gate.WaitForWaiting(1));

  http->Stop();
  EXPECT_TRUE(ClosedWithin(idle, 3s));
  ::close(idle);
  // Each loop closes its acceptor as it takes the stop in. A connection
  // that still got through is closed by the stopping server (or reset with
  // the acceptor): the next try waits for that.
  bool refused = false;
  for (int i = 0; i < 100 && !refused; ++i) {
    const int fd = Connect(port);
    refused = fd < 0;
    if (refused) break;
    const bool closed = ClosedWithin(fd, 3s);
    ::close(fd);
    ASSERT_TRUE(closed) << "a connection made after the stop was kept open";
  }
  EXPECT_TRUE(refused) << "still accepting after the stop";
  // Here a timeout is the wanted result: the gate is still shut, so Run must not have returned.
  EXPECT_NE(running.wait_for(200ms), std::future_status::ready) << "did not wait for the answer in flight";

  gate.Open();
  const auto answer = inFlight.get();
  EXPECT_EQ(answer.status, 200);
  EXPECT_NE(answer.head.find("Connection: close"), std::string::npos);
  EXPECT_EQ(running.wait_for(5s), std::future_status::ready);
}

TEST_F(HttpServerTest, StopCutsAnAnswerThatOutlastsTheDrainTime) {
  server::HttpLimits limits;
  limits.drainTimeout = 300ms;
  Start(limits, 1, 4);
  auto inFlight = GetLater("/slow");
  ASSERT_TRUE(gate.WaitForWaiting(1));
  http->Stop();
  // Checked while the gate is still shut, so the drain time of 300 ms is what ends Run, not a
  // finished handler.
  EXPECT_EQ(running.wait_for(5s), std::future_status::ready) << "waited past the drain time";
  // Frees the worker still held in the handler, so that the pool can shut down.
  gate.Open();
  // The client was cut off before an answer, so it has no status to report.
  EXPECT_EQ(inFlight.get().status, 0);
}

}  // namespace
