#pragma once
// The service client over a transport the test answers by hand, with a
// stored token, and helpers to read what was sent.
#include <optional>
#include <string>

#include "api_fixture.h"
#include "manual_http.h"
#include "service/api.h"
#include "service/api_utils.h"

namespace svctest {

// The value of a request header, when it was sent.
inline std::optional<std::string> HeaderOf(const platform::HttpRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.headers)
    if (key == name) return value;
  return std::nullopt;
}

class EndpointFixture : public ApiFixture {
 protected:
  static constexpr const char* kRoot = "http://127.0.0.1:9";

  void SetUp() override {
    ApiFixture::SetUp();
    Lumora::API::API::loggedInOutside = false;
    auto manual = std::make_unique<ManualHttp>();
    http = manual.get();
    Boot(kRoot, std::move(manual));
    Lumora::API::APIUtils::setCurrentAuthToken("tok-123");
  }
  void TearDown() override {
    Lumora::API::API::loggedInOutside = false;
    ApiFixture::TearDown();
  }

  const platform::HttpRequest& Last() const { return http->sent().back().request; }
  uint64_t LastId() const { return http->sent().back().id; }
  size_t SentCount() const { return http->sent().size(); }

  static std::optional<std::string> Header(const platform::HttpRequest& request, const std::string& name) {
    return HeaderOf(request, name);
  }
  // The body's JSON text as sent, keys in the order written.
  static nlohmann::ordered_json Body(const platform::HttpRequest& request) {
    return nlohmann::ordered_json::parse(request.body.value_or("null"));
  }
  static std::string Url(const std::string& route) { return kRoot + route; }

  ManualHttp* http = nullptr;
};

}  // namespace svctest
