#include "service/group_api.h"

#include "platform/log.h"
#include "platform/url.h"
#include "service/endpoint_url.h"
#include "service/request_headers.h"

namespace Lumora::API {

namespace {
const EndpointUrl kGroup("/group");
const EndpointUrl kRoster("/group/{groupID}/roster");
const EndpointUrl kLogin("/group/{groupID}/login");
const EndpointUrl kGroupsOfUser("/user/{userID}/group");

HeaderMap JsonHeaders() {
  HeaderMap headers;
  APIUtils::addJsonHeader(headers);
  return headers;
}
}  // namespace

void GroupAPI::createGroup(const nlohmann::ordered_json& group, ResponseCallback callback) {
  API::send(kGroup, HttpMethod::POST, JsonAuthHeaders(), group, std::move(callback));
}

void GroupAPI::updateRoster(const nlohmann::ordered_json& users, ResponseCallback callback) {
  if (!groupID) {
    platform::Log::Error("GroupAPI.updateRoster: no group to update");
    if (callback) callback(HttpStatusCode{}, nlohmann::json{{"msg", ""}});
    return;
  }
  API::send(kRoster.with("{groupID}", *groupID), HttpMethod::POST, JsonAuthHeaders(), users, std::move(callback));
}

void GroupAPI::getGroupByGroupCode(const std::string& groupCode, ResponseCallback callback) {
  API::send(kGroup.get() + "?groupCode=" + platform::PercentEncodePathSegment(groupCode), HttpMethod::GET, JsonHeaders(),
            std::move(callback));
}

void GroupAPI::groupLogin(const std::string& id, const nlohmann::ordered_json& user, const std::string& password,
                          ResponseCallback callback) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["user"] = user;
  body["password"] = password;
  API::send(kLogin.with("{groupID}", id), HttpMethod::POST, JsonHeaders(), body, std::move(callback));
}

void GroupAPI::groupsListForUser(const std::string& userID, ResponseCallback callback) {
  API::send(kGroupsOfUser.with("{userID}", userID), HttpMethod::GET, JsonAuthHeaders(), std::move(callback));
}

}  // namespace Lumora::API
