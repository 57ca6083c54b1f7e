/*
 * Creates groups, signs players in to them and fills their rosters, either from JSON the caller
 * supplies or from form fields. The form path has an order: creating a group stores the answer's
 * id in groupID, and the roster update needs that id. Student lines from the form are first
 * registered as users and only then sent as the roster.
 */
#include "service/group_api.h"

#include "platform/engine.h"
#include "platform/key_store.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/url.h"
#include "service/http_status_code.h"
#include "service/user_api.h"
#include "shell/base64.h"
#include "service/endpoint_url.h"
#include "service/request_headers.h"

namespace Lumora::API {

namespace {
const EndpointUrl kGroup("/group");
const EndpointUrl kRoster("/group/{groupID}/roster");
const EndpointUrl kLogin("/group/{groupID}/login");
const EndpointUrl kGroupsOfUser("/user/{userID}/group");

// Used for the group code lookup and the group login, which go out without a token and so without
// the error logged for a missing one.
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
    // Here the callback runs before updateRoster returns, not on a later frame as for a sent
    // request. Its arguments are those of "no answer": status 0 and an empty "msg".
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

namespace {
void LogStatus(HttpStatusCode status) {
  platform::Log::Info("Status Code: " + std::to_string(StatusNumber(status)) + " " + StatusName(status));
}
}  // namespace

std::string GroupAPI::NewUserNamePrefix() {
  std::vector<uint8_t> id = platform::RandomBytes(16);
  if (id.size() != 16) id.assign(16, 0);
  // Base64 carries six bits a character, so the five characters kept come from the first 30 bits
  // of the 16 bytes.
  return UI::Base64Encode(std::string(id.begin(), id.end())).substr(0, 5);
}

std::string GroupAPI::DeviceIdentifier() {
  static constexpr const char* kKey = "deviceUniqueIdentifier";
  auto* engine = platform::Engine::Current();
  if (!engine) return "";
  std::string id = engine->prefs().GetString(kKey);
  // The identifier is made on the first call and stored, so later calls return the same text for
  // as long as the preference stays.
  if (id.empty()) {
    const std::vector<uint8_t> bytes = platform::RandomBytes(16);
    id = UI::Base64Encode(std::string(bytes.begin(), bytes.end()));
    engine->prefs().SetString(kKey, id);
  }
  return id;
}

// With prefix "abcde", the text "Ann Lee\r\nBob" gives two students: "Ann" "Lee" with username
// "abcde_Ann_Lee", and "Bob" with username "abcde_Bob" and no lastName.
nlohmann::ordered_json GroupAPI::StudentsFromLines(const std::string& lines, const std::string& prefix,
                                                   const std::string& deviceId) {
  nlohmann::ordered_json students = nlohmann::ordered_json::array();
  size_t start = 0;
  // The last line needs no newline: `end` is then the text's size and `start` becomes one more,
  // which ends the loop. A newline at the very end gives one more, empty line, which is skipped.
  while (start <= lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    std::string line = lines.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (line.empty()) continue;  // a blank line is no student
    nlohmann::ordered_json user = nlohmann::ordered_json::object();
    user["userType"] = "Student";
    // Only the first space divides the name, so "Ann van Lee" has the last name "van Lee". Without
    // a space, substr(0, npos) takes the whole line as the first name.
    const size_t space = line.find(' ');
    user["firstName"] = line.substr(0, space);
    if (space != std::string::npos) user["lastName"] = line.substr(space + 1);
    std::string joined = line;
    for (char& c : joined)
      if (c == ' ') c = '_';
    user["username"] = prefix + "_" + joined;
    user["devices"] = nlohmann::ordered_json::array({deviceId});
    students.push_back(std::move(user));
  }
  return students;
}

void GroupAPI::createGroupFromForm() {
  nlohmann::ordered_json group = nlohmann::ordered_json::object();
  group["groupName"] = groupName ? groupName->text : std::string();
  createGroup(group, [](HttpStatusCode status, nlohmann::json answer) {
    // An answer without a string "_id" leaves groupID as it was, so an id from an earlier group
    // stays in use.
    LogStatus(status);
    if (answer.is_object() && answer.contains("_id") && answer["_id"].is_string())
      groupID = answer["_id"].get<std::string>();
  });
}

void GroupAPI::updateRosterFromForm() {
  const nlohmann::ordered_json students =
      StudentsFromLines(players ? players->text : std::string(), NewUserNamePrefix(), DeviceIdentifier());
  // The list is captured by value because the answer comes after this method has returned. The
  // roster must carry the very list that was registered: building it again would draw a new random
  // prefix and so other usernames.
  UserAPI::Register(students, [students](HttpStatusCode status, nlohmann::json) {
    LogStatus(status);
    // Any status but 201 ends the chain with the log line, and no roster is sent. groupID is read
    // only after this point, when updateRoster runs.
    if (StatusNumber(status) != 201) return;
    updateRoster(students, [](HttpStatusCode rosterStatus, nlohmann::json) { LogStatus(rosterStatus); });
  });
}

}  // namespace Lumora::API
