#pragma once
// Endpoint addresses: the API root followed by a route beginning with "/".
// An endpoint group keeps one EndpointUrl per route; the full URL is
// composed from the configuration the first time it is read and kept for
// the rest of the run, so the configuration must be loaded before a group's
// first request.
#include <cstdint>
#include <string>
#include <string_view>

namespace Lumora::API {

class EndpointUrl {
 public:
  explicit EndpointUrl(std::string route) : route_(std::move(route)) {}

  // API root + route.
  const std::string& get() const;
  operator const std::string&() const { return get(); }
  const std::string& route() const { return route_; }

  // The URL with a placeholder of the route ("{worldId}", braces included)
  // replaced by the value (see RouteValue).
  std::string with(std::string_view placeholder, std::string_view value) const;

  // Makes every EndpointUrl compose again on its next read. A newly
  // registered API singleton (the start of a run) calls it.
  static void RecomposeAll() { ++generation_; }

 private:
  std::string route_;
  mutable std::string url_;
  mutable size_t rootLength_ = 0;
  mutable uint64_t composedIn_ = 0;  // generation of url_; 0 = never
  static inline uint64_t generation_ = 1;
};

// A value as it goes into a route. Values made only of letters, digits and
// - . _ ~ ! $ ' ( ) * , : @ (record ids, level numbers, class codes) go in as
// they are; any other value is percent-encoded as a whole, so that a "/",
// "?", "#", "%", "&", "=", "+", a space or a non-ASCII letter cannot change
// which route or query is asked for.
std::string RouteValue(std::string_view value);

// Every occurrence of placeholder in text replaced by RouteValue(value).
std::string FillPlaceholder(std::string_view text, std::string_view placeholder, std::string_view value);

}  // namespace Lumora::API
