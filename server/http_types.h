#pragma once
// The service's own request and answer types. Routes see only these, never
// the HTTP library underneath, so the transport can change without touching
// a route.
#include <filesystem>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string path;    // decoded path, without the query
  std::string target;  // path and query as received
  // matches[0] is the whole path; matches[1], [2], ... the "{name}" segments
  // of the route pattern, in order.
  std::vector<std::string> matches;
  // Header names are stored lower-case.
  std::multimap<std::string, std::string> headers;
  std::multimap<std::string, std::string> query;
  std::string body;
  std::string remoteAddress;

  // First value of a header (any case), or "" when absent.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
  // First value of a query parameter, or nullopt.
  std::optional<std::string> Query(std::string_view name) const;
  // "Bearer xyz" -> "xyz"; "" when there is no bearer token.
  std::string BearerToken() const;
};

// A file a route has opened already; the descriptor closes with the last
// copy of the answer.
struct OpenedFile {
  int fd = -1;
  std::uint64_t size = 0;
  OpenedFile(int fd, std::uint64_t size) : fd(fd), size(size) {}
  ~OpenedFile();
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
};

struct Response {
  int status = 200;
  std::string body;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;
  // When set, the answer's body is this file, streamed by the transport;
  // `body` is then ignored.
  std::optional<std::filesystem::path> file;
  // Set beside `file` when the route has opened it: the transport sends
  // this descriptor instead of opening the path again.
  std::shared_ptr<const OpenedFile> opened;
  // When set, the body is these bytes (shared between answers, e.g. a
  // file kept in memory); `body` is then ignored.
  std::shared_ptr<const std::string> sharedBody;

  std::string_view BodyBytes() const { return sharedBody ? std::string_view(*sharedBody) : std::string_view(body); }

  void SetHeader(std::string name, std::string value);
  void SetContent(std::string content, std::string type) {
    body = std::move(content);
    contentType = std::move(type);
  }
};

using Handler = std::function<void(const Request&, Response&)>;

// ASCII letters made small (header names, schemes, the auth scheme).
std::string Lower(std::string_view text);

}  // namespace server
