#pragma once
// Collects warnings and errors written while a test runs.
#include <string>
#include <string_view>

#include "platform/log.h"

namespace testing_support {

class LogCapture {
 public:
  LogCapture() {
    platform::Log::SetEcho(false);
    platform::Log::ClearRecent();
  }
  ~LogCapture() { platform::Log::SetEcho(true); }

  // Entries of warning level or worse.
  int Problems() const {
    int count = 0;
    for (const auto& entry : platform::Log::Recent()) {
      if (entry.kind != platform::LogKind::Log) ++count;
    }
    return count;
  }
  int ProblemsMentioning(std::string_view fragment) const {
    int count = 0;
    for (const auto& entry : platform::Log::Recent()) {
      if (entry.kind != platform::LogKind::Log && entry.text.find(fragment) != std::string::npos) ++count;
    }
    return count;
  }
  void Clear() const { platform::Log::ClearRecent(); }
};

}  // namespace testing_support
