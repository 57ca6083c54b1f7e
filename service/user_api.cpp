#include "service/user_api.h"

namespace Lumora::API {

namespace {
HeaderMap Json() {
  HeaderMap h;
  APIUtils::addJsonHeader(h);
  return h;
}
}  // namespace

void UserAPI::GetMe(ResponseCallback callback) {
  HeaderMap h;
  APIUtils::addAuthHeader(h);
  API::send(userURL, HttpMethod::GET, h, std::move(callback));
}

void UserAPI::Authenticate(const nlohmann::ordered_json& user, ResponseCallback callback) {
  API::send(authenticateURL, HttpMethod::POST, Json(), user, std::move(callback));
}

void UserAPI::RegisterUser(const nlohmann::ordered_json& user, ResponseCallback callback) {
  API::send(registerUserURL, HttpMethod::POST, Json(), user, std::move(callback));
}

void UserAPI::Register(const nlohmann::ordered_json& users, ResponseCallback callback) {
  nlohmann::ordered_json body = users;
  if (!body.is_array()) body = nlohmann::ordered_json::array({users});
  API::send(registerURL, HttpMethod::POST, Json(), body, std::move(callback));
}

void UserAPI::ForgotPassword(const std::string& username) {
  API::send(forgotURL, HttpMethod::POST, Json(), nlohmann::ordered_json::array({{{"username", username}}}));
}

}  // namespace Lumora::API
