#include "service/log_api.h"

#include <nlohmann/json.hpp>

#include "service/api.h"
#include "service/api_utils.h"
#include "service/endpoint_url.h"
#include "service/player.h"

namespace Lumora::API {

namespace {
const EndpointUrl kUsage("/usage");
}

void LogAPI::LogAction(const std::string& action) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  if (const auto& user = Player::GetJson(); user && user->is_object()) body["user"] = *user;
  body["action"] = action;
  HeaderMap headers;
  APIUtils::addJsonHeader(headers);
  // The service takes who it was from the token, never from "user".
  if (!APIUtils::getCurrentAuthToken().empty()) APIUtils::addAuthHeader(headers);
  API::send(kUsage, HttpMethod::POST, headers, body);
}

}  // namespace Lumora::API
