#pragma once
// The status line and header block of an answer, written by hand so the
// body (a buffer or a file) can follow in the same write.
#include <cstdint>
#include <string>
#include <string_view>

#include "server/http_types.h"

namespace server {

struct AnswerFraming {
  std::uint64_t contentLength = 0;
  bool keepAlive = true;
  int version = 11;  // of the request: 10 or 11
};

// Headers a route sets whose name or value could break the framing (line
// breaks, NUL, a name that is not a token) are left out, and so are the
// ones the transport owns (Content-Length, Transfer-Encoding, Connection,
// Date).
std::string RenderAnswerHead(const Response& res, const AnswerFraming& framing);

// "Thu, 24 Dec 2026 10:00:00 GMT" for now; made once a second per thread.
std::string_view HttpDateNow();

}  // namespace server
