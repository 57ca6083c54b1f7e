#pragma once
// Which address a request came from. Behind a load balancer every request
// arrives from the balancer; only when the peer is one of the configured
// trusted proxies are its X-Forwarded-For (read from the right, past the
// trusted proxies themselves) and X-Real-IP headers believed. Anyone else
// sending those headers is ignored, so a device cannot pick the address its
// limits are counted under.
#include <string>
#include <string_view>
#include <vector>

#include "server/http_types.h"

namespace server {

// The textual form of an IP address as the service compares them
// ("::ffff:10.0.0.1" is "10.0.0.1"); empty when the text is not an address.
std::string NormalAddress(std::string_view text);

// The client's address for a request whose TCP peer is `peer`.
std::string ClientAddress(const std::string& peer, const Request& req, const std::vector<std::string>& trusted);

}  // namespace server
