#pragma once
// Asynchronous HTTP. Requests are started from the frame loop and their
// answers are delivered by Poll(), which the engine calls once per frame, so
// a callback never runs inside Send() and always on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct HttpRequest {
  std::string method = "GET";  // GET, POST, PUT, DELETE
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;  // sent as is when present
};

struct HttpResponse {
  long status = 0;       // 0 when no answer arrived at all
  std::string body;      // raw bytes
  std::string error;     // transport error text, empty on success
  std::vector<std::pair<std::string, std::string>> headers;
};

using HttpCallback = std::function<void(const HttpResponse&)>;

class Http {
 public:
  virtual ~Http() = default;
  // Starts a request; the callback runs from a later Poll().
  virtual uint64_t Send(HttpRequest request, HttpCallback done) = 0;
  // Delivers finished answers in the order they finished. Never blocks.
  virtual void Poll() = 0;
  virtual size_t InFlight() const = 0;
  // Drops a request: its callback will not run.
  virtual void Cancel(uint64_t id) = 0;
  // Blocks until a transfer has socket work or an answer waiting, or until
  // maxMilliseconds passed; returns at once when nothing is in flight. For
  // programs driving frames while waiting on a real server (tests, tools);
  // the frame loop itself never calls it.
  virtual void WaitForActivity(int maxMilliseconds) { (void)maxMilliseconds; }
};

// What one transfer may take before it ends as "no answer" (status 0).
struct HttpTransferLimits {
  // No byte moved for this long (connecting included): the transfer ends.
  long stallSeconds = 30;
  // An answer body larger than this is dropped, with one log line.
  size_t maxAnswerBytes = 64u * 1024 * 1024;
};

// libcurl multi backend (the only file that includes curl). Redirects keep
// the method and the body, and never lead away from http and https.
std::unique_ptr<Http> MakeCurlHttp(HttpTransferLimits limits = {});

}  // namespace platform
