#pragma once
// The user routes: the profile read, sign-in, parent registration and
// account creation, the password reminder, progress and profile updates,
// world mastery.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "service/api.h"

namespace Lumora::API {

class UserAPI {
 public:
  // The signed-in parent's user record, set by the parent sign-in flows and
  // read by the child screens and the router.
  static inline std::optional<nlohmann::json> localparent;

  // GET "/user" with the token and no content type.
  static void GetMe(ResponseCallback callback);
  // POST "/user/authenticate" with {"username", "password"} (or the record
  // given); the answer carries {"token"}.
  static void Authenticate(const nlohmann::ordered_json& user, ResponseCallback callback);
  // POST "/user/registeruser" with a parent registration record: 201.
  static void RegisterUser(const nlohmann::ordered_json& user, ResponseCallback callback);
  // POST "/user/register" with an array of user records (a single record
  // goes as an array of one): 201.
  static void Register(const nlohmann::ordered_json& users, ResponseCallback callback);
  // POST "/user/forgot" with [{"username"}]; the answer is ignored.
  static void ForgotPassword(const std::string& username);
  // PUT "/user/progressNoResponse" with the array of progress records.
  static void PutProgresses(const nlohmann::ordered_json& progresses, ResponseCallback callback);
  // PUT "/user/update/self" with the fields to change.
  static void UpdateUser(const nlohmann::ordered_json& body, ResponseCallback callback);
  // POST "/user/masterworld/{n}" with {"bookname"}; with no book name
  // nothing is sent and one line is logged.
  static void UpdateUserWorld(int64_t worldID, const std::optional<std::string>& bookname, ResponseCallback callback);
};

}  // namespace Lumora::API
