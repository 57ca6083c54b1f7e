/*
 * Composes full addresses from the configured root and a route, and fills values into the route's
 * placeholders. A composed URL is reused until the shared generation counter moves on; the next
 * read then asks for the root again.
 */
#include "service/endpoint_url.h"

#include "platform/url.h"
#include "service/api_utils.h"

namespace Lumora::API {

namespace {

bool GoesInAsIs(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) return true;
  return std::string_view("-._~!$'()*,:@").find(c) != std::string_view::npos;
}

}  // namespace

const std::string& EndpointUrl::get() const {
  if (composedIn_ != generation_) {
    std::string root = APIUtils::API_root();
    rootLength_ = root.size();
    url_ = std::move(root) + route_;
    composedIn_ = generation_;
  }
  return url_;
}

std::string EndpointUrl::with(std::string_view placeholder, std::string_view value) const {
  // This call must come first: it also brings rootLength_ up to date, which the split below relies
  // on.
  const std::string& url = get();
  // Only the route part is searched: the root is the configuration's.
  return url.substr(0, rootLength_) + FillPlaceholder(std::string_view(url).substr(rootLength_), placeholder, value);
}

std::string RouteValue(std::string_view value) {
  for (char c : value)
    if (!GoesInAsIs(c)) return platform::PercentEncodePathSegment(value);
  return std::string(value);
}

std::string FillPlaceholder(std::string_view text, std::string_view placeholder, std::string_view value) {
  // An empty placeholder would be found at every position without moving `from` on, and the loop
  // would not end.
  if (placeholder.empty()) return std::string(text);
  const std::string filled = RouteValue(value);
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(placeholder); at != std::string_view::npos; at = text.find(placeholder, from)) {
    out.append(text.substr(from, at - from));
    out += filled;
    // The search goes on behind the placeholder in the source text, so inserted values are not
    // searched. With "{worldId}" in "/stage/world/{worldId}/teacher", `at` is 13 and `from`
    // becomes 22, leaving "/teacher" for the final append.
    from = at + placeholder.size();
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace Lumora::API
