#pragma once
// Groups and their rosters ("/group", "/user/{userID}/group"): a home
// account's children and a school class. Class-level; each operation
// passes the caller's callback through. As a component it is also the
// class set-up form: a class name and one student a line.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui.h"
#include "service/api.h"

namespace Lumora::API {

class GroupAPI : public platform::ComponentOf<GroupAPI> {
 public:
  // The group that roster updates go to: a home account's group or the
  // class made by the set-up form.
  static inline std::optional<std::string> groupID;

  // The set-up form's fields.
  platform::Ref<platform::InputField> groupName;
  platform::Ref<platform::InputField> players;  // one student a line

  // Creates a class named by groupName and keeps its id in groupID.
  void createGroupFromForm();
  // Makes one student account a line of players (user names share a
  // prefix new to this form) and posts them as groupID's roster.
  void updateRosterFromForm();
  // The accounts of the form's lines, user names starting prefix + "_".
  static nlohmann::ordered_json StudentsFromLines(const std::string& lines, const std::string& prefix,
                                                  const std::string& deviceId);
  // The first 5 characters of the Base64 text of a new random 128-bit id.
  static std::string NewUserNamePrefix();
  // This device's lasting identifier (made on first use, kept in the
  // preferences).
  static std::string DeviceIdentifier();

  // POST "/group" with {"active", "gradeList", "groupName"} or
  // {"groupName"}: 201 with the group's "_id".
  static void createGroup(const nlohmann::ordered_json& group, ResponseCallback callback);
  // POST "/group/{groupID}/roster" with the array of roster entries: 200.
  static void updateRoster(const nlohmann::ordered_json& users, ResponseCallback callback);
  // GET "/group?groupCode={groupCode}": 200 with "_id", "groupName", "avatar", "roster".
  static void getGroupByGroupCode(const std::string& groupCode, ResponseCallback callback);
  // POST "/group/{groupID}/login" with {"user": roster entry, "password": code}.
  static void groupLogin(const std::string& groupID, const nlohmann::ordered_json& user, const std::string& password,
                         ResponseCallback callback);
  // GET "/user/{userID}/group": 200 with an array of groups (an empty array
  // arrives as {"msg": ...}).
  static void groupsListForUser(const std::string& userID, ResponseCallback callback);
};

}  // namespace Lumora::API
