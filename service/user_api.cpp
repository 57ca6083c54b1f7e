/*
 * Maps each account operation to its route, method and headers. Signing in, registering and the
 * forgotten-password request carry only the JSON content type, as they need no token. Reading or
 * changing the current user sends the token as well. Bodies go out as the caller built them,
 * except where a method wraps or builds one.
 */
#include "service/user_api.h"

#include "platform/log.h"
#include "service/endpoint_url.h"
#include "service/request_headers.h"

namespace Lumora::API {

namespace {

const EndpointUrl kMe("/user");
const EndpointUrl kSignIn("/user/authenticate");
const EndpointUrl kRegisterParent("/user/registeruser");
const EndpointUrl kRegisterUsers("/user/register");
const EndpointUrl kForgot("/user/forgot");
const EndpointUrl kProgresses("/user/progressNoResponse");
const EndpointUrl kUpdateSelf("/user/update/self");
const EndpointUrl kMasterWorld("/user/masterworld/{worldID}");

}  // namespace

// A GET has no body, so only the token header is set.
void UserAPI::GetMe(ResponseCallback callback) {
  API::send(kMe, HttpMethod::GET, AuthHeaders(), std::move(callback));
}

void UserAPI::Authenticate(const nlohmann::ordered_json& user, ResponseCallback callback) {
  HeaderMap headers;
  APIUtils::addJsonHeader(headers);
  API::send(kSignIn, HttpMethod::POST, headers, user, std::move(callback));
}

void UserAPI::RegisterUser(const nlohmann::ordered_json& user, ResponseCallback callback) {
  HeaderMap headers;
  APIUtils::addJsonHeader(headers);
  API::send(kRegisterParent, HttpMethod::POST, headers, user, std::move(callback));
}

void UserAPI::Register(const nlohmann::ordered_json& users, ResponseCallback callback) {
  HeaderMap headers;
  APIUtils::addJsonHeader(headers);
  // The route is always given an array: a single {"username": "a"} goes out as [{"username":
  // "a"}], while an array passes unchanged.
  nlohmann::ordered_json body = users.is_array() ? users : nlohmann::ordered_json::array({users});
  API::send(kRegisterUsers, HttpMethod::POST, headers, body, std::move(callback));
}

void UserAPI::ForgotPassword(const std::string& username) {
  HeaderMap headers;
  APIUtils::addJsonHeader(headers);
  nlohmann::ordered_json entry = nlohmann::ordered_json::object();
  entry["username"] = username;
  // One entry, still wrapped in an array. No callback is passed, so the caller does not learn the
  // outcome.
  API::send(kForgot, HttpMethod::POST, headers, nlohmann::ordered_json::array({entry}));
}

void UserAPI::PutProgresses(const nlohmann::ordered_json& progresses, ResponseCallback callback) {
  API::send(kProgresses, HttpMethod::PUT, JsonAuthHeaders(), progresses, std::move(callback));
}

void UserAPI::UpdateUser(const nlohmann::ordered_json& body, ResponseCallback callback) {
  API::send(kUpdateSelf, HttpMethod::PUT, JsonAuthHeaders(), body, std::move(callback));
}

void UserAPI::UpdateUserWorld(int64_t worldID, const std::optional<std::string>& bookname, ResponseCallback callback) {
  // Only a missing name stops the request, and the callback is then never called, so callers must
  // not wait for it. An empty string counts as a name and is sent.
  if (!bookname) {
    platform::Log::Info("UserAPI.UpdateUserWorld: Bookname entered is null, for world " + std::to_string(worldID));
    return;
  }
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["bookname"] = *bookname;
  API::send(kMasterWorld.with("{worldID}", std::to_string(worldID)), HttpMethod::POST, JsonAuthHeaders(), body,
            std::move(callback));
}

}  // namespace Lumora::API
