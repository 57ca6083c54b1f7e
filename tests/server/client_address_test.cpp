// Which address a request is counted under: the peer's, unless the peer is
// a trusted proxy, whose forwarding headers are then believed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/client_address.h"

using server::ClientAddress;
using server::NormalAddress;
using server::Request;

namespace {

// Headers go in one by one and a name may repeat. The case with several header lines needs both
// values kept, in the order given.
Request WithHeaders(std::vector<std::pair<std::string, std::string>> headers) {
  Request req;
  for (auto& [name, value] : headers) req.headers.emplace(name, value);
  return req;
}

TEST(ClientAddress, ForwardingHeadersAreBelievedFromTrustedProxiesOnly) {
  const std::vector<std::string> proxies = {"127.0.0.1", "10.0.0.9"};
  struct Case {
    const char* what;
    std::string peer;
    std::vector<std::string> trusted;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string expected;
  };
  const Case cases[] = {
      {"no proxy configured: headers ignored", "192.0.2.7", {}, {{"x-forwarded-for", "203.0.113.5"}}, "192.0.2.7"},
      {"an untrusted peer cannot choose its address", "192.0.2.7", proxies,
       {{"x-forwarded-for", "203.0.113.5"}, {"x-real-ip", "203.0.113.6"}}, "192.0.2.7"},
      {"the trusted proxy's client", "127.0.0.1", proxies, {{"x-forwarded-for", "203.0.113.5"}}, "203.0.113.5"},
      {"a forged entry left of the proxy's is skipped", "127.0.0.1", proxies,
       {{"x-forwarded-for", "198.51.100.1, 203.0.113.5"}}, "203.0.113.5"},
      {"trusted hops from the right are passed", "127.0.0.1", proxies,
       {{"x-forwarded-for", "203.0.113.5, 10.0.0.9"}}, "203.0.113.5"},
      {"several header lines read as one list", "127.0.0.1", proxies,
       {{"x-forwarded-for", "198.51.100.1"}, {"x-forwarded-for", "203.0.113.5"}}, "203.0.113.5"},
      {"X-Real-IP when there is no X-Forwarded-For", "127.0.0.1", proxies, {{"x-real-ip", "203.0.113.6"}},
       "203.0.113.6"},
      {"rubbish in the list ends the walk at the proxy", "127.0.0.1", proxies,
       {{"x-forwarded-for", "203.0.113.5, not-an-address"}}, "127.0.0.1"},
      {"only trusted hops: the peer", "127.0.0.1", proxies, {{"x-forwarded-for", "10.0.0.9"}}, "127.0.0.1"},
      {"no header: the proxy itself", "127.0.0.1", proxies, {}, "127.0.0.1"},
      {"a v4-mapped peer is the v4 proxy", "::ffff:127.0.0.1", proxies, {{"x-forwarded-for", "203.0.113.5"}},
       "203.0.113.5"},
      {"IPv6 clients, bracketed or not", "127.0.0.1", proxies, {{"x-forwarded-for", "[2001:DB8::1]"}}, "2001:db8::1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ClientAddress(c.peer, WithHeaders(c.headers), c.trusted), c.expected);
  }
}

// One form per address matters because the trusted list and the counting compare texts: two
// spellings of one host would otherwise pass for two hosts.
TEST(ClientAddress, AddressesAreComparedInOneForm) {
  EXPECT_EQ(NormalAddress(" 10.0.0.1 "), "10.0.0.1");
  EXPECT_EQ(NormalAddress("::ffff:10.0.0.1"), "10.0.0.1");
  EXPECT_EQ(NormalAddress("2001:0db8:0000::0001"), "2001:db8::1");
  // An empty result means "not an address". Only bare IP addresses are accepted, so a host name or
  // an address with a port gives empty too.
  for (const char* bad : {"", "10.0.0", "10.0.0.256", "example.com", "10.0.0.1:80", "unknown"}) {
    EXPECT_EQ(NormalAddress(bad), "") << bad;
  }
}

}  // namespace
