#include "server/request_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace server {
namespace {

constexpr size_t kMaxPathInLog = 200;
constexpr size_t kFlushAt = 3500;  // below the size a pipe writes in one piece

thread_local std::string gathered;

void WriteOut(std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  text.clear();
}

}  // namespace

RequestLog::RequestLog(Sink sink) : sink_(std::move(sink)) {}

void RequestLog::Write(const AnsweredRequest& answered) {
  const std::string route = answered.route.empty() ? SafePath(answered.path) : std::string(answered.route);
  const std::string method = answered.method.empty() ? "-" : SafePath(answered.method);
  std::string line = Format(method, route, answered.status, answered.milliseconds);
  if (sink_) {
    sink_(line);
    return;
  }
  if (gathered.size() + line.size() + 1 > kFlushAt) WriteOut(gathered);
  gathered.append(line).push_back('\n');
}

void RequestLog::Flush() {
  if (!gathered.empty()) WriteOut(gathered);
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
