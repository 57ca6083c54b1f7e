/*
 * Reads headers, query values and the bearer token from a request and edits an answer's headers.
 * Lookups lower just the name asked for, since stored request names are lower-case already;
 * SetHeader lowers both sides, because answer headers keep the case they were given.
 */
#include "server/http_types.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace server {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Request::Header(std::string_view name) const {
  auto it = headers.find(Lower(name));
  return it == headers.end() ? std::string() : it->second;
}

bool Request::HasHeader(std::string_view name) const { return headers.count(Lower(name)) > 0; }

std::optional<std::string> Request::Query(std::string_view name) const {
  auto it = query.find(std::string(name));
  if (it == query.end()) return std::nullopt;
  return it->second;
}

std::string Request::BearerToken() const {
  const std::string value = Header("authorization");
  constexpr std::string_view kPrefix = "Bearer ";
  // The bare prefix, seven characters, carries no token and ends here; "BEARER abc" passes both
  // tests and gives "abc".
  if (value.size() <= kPrefix.size()) return {};
  if (Lower(value.substr(0, kPrefix.size())) != "bearer ") return {};
  return value.substr(kPrefix.size());
}

OpenedFile::~OpenedFile() {
  if (fd >= 0) ::close(fd);
}

void Response::SetHeader(std::string name, std::string value) {
  for (auto& [key, old] : headers) {
    if (Lower(key) == Lower(name)) {
      old = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

}  // namespace server
