#include "service/user_api.h"

#include "platform/log.h"
#include "service/endpoint_url.h"
#include "service/request_headers.h"

namespace Lumora::API {

namespace {

const EndpointUrl& Me() {
  static const EndpointUrl url("/user");
  return url;
}
const EndpointUrl& SignIn() {
  static const EndpointUrl url("/user/authenticate");
  return url;
}
const EndpointUrl& Progresses() {
  static const EndpointUrl url("/user/progressNoResponse");
  return url;
}
const EndpointUrl& UpdateSelf() {
  static const EndpointUrl url("/user/update/self");
  return url;
}
const EndpointUrl& MasterWorld() {
  static const EndpointUrl url("/user/masterworld/{worldID}");
  return url;
}

}  // namespace

void UserAPI::GetMe(ResponseCallback callback) {
  API::send(Me(), HttpMethod::GET, AuthHeaders(), std::move(callback));
}

void UserAPI::Authenticate(const nlohmann::ordered_json& user, ResponseCallback callback) {
  HeaderMap headers;
  APIUtils::addJsonHeader(headers);
  API::send(SignIn(), HttpMethod::POST, headers, user, std::move(callback));
}

void UserAPI::PutProgresses(const nlohmann::ordered_json& progresses, ResponseCallback callback) {
  API::send(Progresses(), HttpMethod::PUT, JsonAuthHeaders(), progresses, std::move(callback));
}

void UserAPI::UpdateUser(const nlohmann::ordered_json& body, ResponseCallback callback) {
  API::send(UpdateSelf(), HttpMethod::PUT, JsonAuthHeaders(), body, std::move(callback));
}

void UserAPI::UpdateUserWorld(int64_t worldID, const std::optional<std::string>& bookname, ResponseCallback callback) {
  if (!bookname) {
    platform::Log::Info("UserAPI.UpdateUserWorld: Bookname entered is null, for world " + std::to_string(worldID));
    return;
  }
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["bookname"] = *bookname;
  API::send(MasterWorld().with("{worldID}", std::to_string(worldID)), HttpMethod::POST, JsonAuthHeaders(), body,
            std::move(callback));
}

}  // namespace Lumora::API
