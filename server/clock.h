#pragma once
// Wall-clock seconds for the service's expiries and waits; tests pass a
// clock of their own.
#include <cstdint>
#include <functional>

namespace server {

// Seconds since the Unix epoch.
using Clock = std::function<int64_t()>;
int64_t SystemSeconds();

}  // namespace server
