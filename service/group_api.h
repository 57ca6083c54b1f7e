#pragma once
// Groups and their rosters ("/group", "/user/{userID}/group"): a home
// account's children and a school class. Class-level; each operation
// passes the caller's callback through.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "service/api.h"

namespace Lumora::API {

class GroupAPI {
 public:
  // The group that roster updates go to (a home account's group).
  static inline std::optional<std::string> groupID;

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
