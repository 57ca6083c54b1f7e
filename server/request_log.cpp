#include "server/request_log.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace server {
namespace {

constexpr size_t kMaxPathInLog = 200;
constexpr size_t kFlushAt = 3500;  // below the size a pipe writes in one piece

thread_local std::string gathered;

void AppendNumber(std::string& out, unsigned long long value) {
  char digits[24];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

// The request's log line and its line break, appended to `out` without
// temporaries (it runs once per request on the I/O threads).
void AppendLine(std::string& out, std::string_view method, std::string_view route, int status,
                std::optional<double> milliseconds) {
  out.append(method).push_back(' ');
  out.append(route.empty() ? std::string_view("-") : route).push_back(' ');
  AppendNumber(out, static_cast<unsigned long long>(status < 0 ? 0 : status));
  if (!milliseconds) {
    out.append(" - ms");
    return;
  }
  // One decimal, rounded to the nearest (ties to even, as printf's "%.1f").
  const double tenths = std::nearbyint(*milliseconds * 10);
  const auto whole = static_cast<unsigned long long>(tenths > 0 ? tenths : 0);
  out.push_back(' ');
  AppendNumber(out, whole / 10);
  out.push_back('.');
  out.push_back(static_cast<char>('0' + whole % 10));
  out.append(" ms");
}

bool NeedsEscape(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte >= 0x7f || c == '\\') return true;
  }
  return text.size() > 200;
}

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
  // Routes are patterns and methods are known words: escaped only when
  // the request was refused before they were checked.
  std::string routeEscaped, methodEscaped;
  std::string_view route = answered.route;
  if (route.empty()) route = routeEscaped = SafePath(answered.path);
  std::string_view method = answered.method.empty() ? std::string_view("-") : answered.method;
  if (NeedsEscape(method)) method = methodEscaped = SafePath(method);
  if (sink_) {
    std::string line;
    AppendLine(line, method, route, answered.status, answered.milliseconds);
    sink_(line);
    return;
  }
  const size_t before = gathered.size();
  AppendLine(gathered, method, route, answered.status, answered.milliseconds);
  gathered.push_back('\n');
  if (gathered.size() > kFlushAt && before > 0) {
    // Whole lines only: what was gathered before this one goes out first.
    std::string line = gathered.substr(before);
    gathered.resize(before);
    WriteOut(gathered);
    gathered = std::move(line);
  }
}

void RequestLog::Flush() {
  if (!gathered.empty()) WriteOut(gathered);
}

std::string RequestLog::Format(std::string_view method, std::string_view route, int status,
                               std::optional<double> milliseconds) {
  std::string line;
  AppendLine(line, method, route, status, milliseconds);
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
