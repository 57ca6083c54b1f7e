/*
 * Builds the status line and headers of an answer as one string, up to the blank line before the
 * body. A header from a route that fails a check is dropped and the rest still goes out, while
 * length and connection come from the framing alone.
 */
#include "server/answer_head.h"

#include <cctype>
#include <ctime>

#include "server/json_reply.h"

namespace server {
namespace {

// Takes an unsigned char because isalnum is undefined for the negative values a plain char can
// hold.
bool IsTokenChar(unsigned char c) {
  return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool SafeName(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (!IsTokenChar(c)) return false;
  }
  return true;
}

bool SafeValue(std::string_view value) {
  for (unsigned char c : value) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  return true;
}

// Only `name` is folded, so `lower` must be in lowercase already.
bool SameName(std::string_view name, std::string_view lower) {
  if (name.size() != lower.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) != lower[i]) return false;
  }
  return true;
}

bool OwnedByTransport(std::string_view name) {
  for (std::string_view owned : {"content-length", "transfer-encoding", "connection", "date"}) {
    if (SameName(name, owned)) return true;
  }
  return false;
}

}  // namespace

// The view points into a buffer of the calling thread that a later call overwrites, so copy it at
// once, as RenderAnswerHead does.
std::string_view HttpDateNow() {
  thread_local std::time_t madeFor = 0;
  thread_local char text[40] = {};
  const std::time_t now = std::time(nullptr);
  if (now != madeFor) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    madeFor = now;
  }
  return text;
}

std::string RenderAnswerHead(const Response& res, const AnswerFraming& framing) {
  std::string head;
  head.reserve(160);
  head.append(framing.version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ");
  head.append(std::to_string(res.status)).append(" ").append(StatusText(res.status)).append("\r\n");
  head.append("Date: ").append(HttpDateNow()).append("\r\n");
  if (!res.contentType.empty() && SafeValue(res.contentType)) {
    head.append("Content-Type: ").append(res.contentType).append("\r\n");
  }
  for (const auto& [name, value] : res.headers) {
    if (!SafeName(name) || !SafeValue(value) || OwnedByTransport(name)) continue;
    // The response's own contentType wins, so the header is not sent twice.
    if (!res.contentType.empty() && SameName(name, "content-type")) continue;
    head.append(name).append(": ").append(value).append("\r\n");
  }
  head.append("Content-Length: ").append(std::to_string(framing.contentLength)).append("\r\n");
  // HTTP/1.1 keeps connections open by default and needs no line for it; HTTP/1.0 has to be told.
  if (!framing.keepAlive) {
    head.append("Connection: close\r\n");
  } else if (framing.version == 10) {
    head.append("Connection: keep-alive\r\n");
  }
  head.append("\r\n");
  return head;
}

}  // namespace server
