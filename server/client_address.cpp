/*
 * Works out which address a request came from, using its TCP peer and its proxy headers.
 * ClientAddress passes the peer and each header entry it looks at through NormalAddress, so that
 * comparing two addresses is comparing two strings. The headers are looked at only after the peer
 * itself has matched the trusted list.
 */
#include "server/client_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace server {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The match is on exact text, so an entry of the list counts only when it is written in the form
// NormalAddress returns.
bool Trusted(const std::string& address, const std::vector<std::string>& trusted) {
  return std::find(trusted.begin(), trusted.end(), address) != trusted.end();
}

}  // namespace

std::string NormalAddress(std::string_view text) {
  text = Trim(text);
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  if (text.empty() || text.size() > 64) return {};
  const std::string copy(text);
  char out[INET6_ADDRSTRLEN] = {};
  in_addr v4{};
  if (::inet_pton(AF_INET, copy.c_str(), &v4) == 1) return ::inet_ntop(AF_INET, &v4, out, sizeof out) ? out : "";
  in6_addr v6{};
  if (::inet_pton(AF_INET6, copy.c_str(), &v6) != 1) return {};
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    // The last four of the sixteen bytes hold the IPv4 address.
    std::memcpy(&v4, &v6.s6_addr[12], 4);
    return ::inet_ntop(AF_INET, &v4, out, sizeof out) ? out : "";
  }
  return ::inet_ntop(AF_INET6, &v6, out, sizeof out) ? out : "";
}

std::string ClientAddress(const std::string& peer, const Request& req, const std::vector<std::string>& trusted) {
  if (trusted.empty()) return peer;
  std::string normalPeer = NormalAddress(peer);
  if (normalPeer.empty()) normalPeer = peer;
  if (!Trusted(normalPeer, trusted)) return normalPeer;
  // Every proxy appends the address it got the request from; the first one
  // from the right that is not a trusted proxy is the client. An entry that
  // is not an address ends the walk: what lies left of it is unverifiable.
  std::vector<std::string_view> hops;
  for (auto [it, end] = req.headers.equal_range("x-forwarded-for"); it != end; ++it) {
    std::string_view list = it->second;
    while (!list.empty()) {
      const size_t comma = list.find(',');
      hops.push_back(list.substr(0, comma));
      // A comma at the very end adds no hop, but "a,,b" gives an empty one in the middle, which
      // ends the walk below.
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
  }
  for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
    const std::string address = NormalAddress(*hop);
    if (address.empty()) break;
    if (!Trusted(address, trusted)) return address;
  }
  // X-Real-IP counts only when no hop was listed; a walk that broke off or met only trusted
  // proxies falls back to the peer.
  if (hops.empty()) {
    const std::string real = NormalAddress(req.Header("x-real-ip"));
    if (!real.empty()) return real;
  }
  return normalPeer;
}

}  // namespace server
