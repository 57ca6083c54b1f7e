#include "server/request_log.h"

#include <cstdio>
#include <mutex>

namespace server {
namespace {

struct Current {
  std::optional<std::chrono::steady_clock::time_point> start;
  std::string route;
};
thread_local Current current;

constexpr size_t kMaxPathInLog = 200;

}  // namespace

RequestLog::RequestLog(Sink sink) : sink_(std::move(sink)) {
  if (!sink_) {
    sink_ = [](const std::string& line) {
      static std::mutex mutex;
      std::string out = line + "\n";
      std::lock_guard lock(mutex);
      std::fwrite(out.data(), 1, out.size(), stderr);
      std::fflush(stderr);
    };
  }
}

void RequestLog::Begin() {
  current.start = std::chrono::steady_clock::now();
  current.route.clear();
}

void RequestLog::NoteRoute(std::string_view pattern) { current.route = pattern; }

void RequestLog::End(std::string_view methodName, std::string_view path, int status) {
  std::optional<double> ms;
  if (current.start) {
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *current.start).count();
  }
  std::string route = current.route.empty() ? SafePath(path) : current.route;
  std::string method = methodName.empty() ? "-" : SafePath(methodName);
  sink_(Format(method, route, status, ms));
  current = Current{};
}

std::string RequestLog::Format(std::string_view method, std::string_view route, int status,
                               std::optional<double> milliseconds) {
  char timing[32];
  if (milliseconds) {
    std::snprintf(timing, sizeof timing, "%.1f ms", *milliseconds);
  } else {
    std::snprintf(timing, sizeof timing, "- ms");
  }
  std::string line;
  line.append(method).append(" ").append(route.empty() ? "-" : route).append(" ");
  line.append(std::to_string(status)).append(" ").append(timing);
  return line;
}

std::string RequestLog::SafePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (char c : path) {
    if (out.size() >= kMaxPathInLog) {
      out += "...";
      break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte >= 0x7f || c == '\\') {
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace server
