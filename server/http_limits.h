#pragma once
// What the HTTP layer lets one client use, each a setting of the service.
#include <chrono>
#include <cstddef>

namespace server {

struct HttpLimits {
  size_t maxHeadBytes = 64 * 1024;     // request line and headers -> 431
  size_t maxHeaderCount = 100;         // -> 431
  size_t maxTargetBytes = 8 * 1024;    // -> 414
  size_t maxBodyBytes = 1024 * 1024;   // -> 413
  // From the first byte of a request to the end of its head, and of its body.
  std::chrono::milliseconds headTimeout{10'000};
  std::chrono::milliseconds bodyTimeout{30'000};
  // How long a kept-alive connection may wait for its next request.
  std::chrono::milliseconds idleTimeout{30'000};
  // How long an answer may go without any byte taken by the client.
  std::chrono::milliseconds sendTimeout{30'000};
  // After a stop, how long answers in flight may take to finish.
  std::chrono::milliseconds drainTimeout{5'000};
};

}  // namespace server
