#pragma once
// The user routes the player profile and progress use: the profile read,
// sign-in, progress and profile updates, world mastery.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "service/api.h"

namespace Lumora::API {

class UserAPI {
 public:
  // GET "/user" with the token and no content type.
  static void GetMe(ResponseCallback callback);
  // POST "/user/authenticate" with {"username", "password"} (or the record
  // given); the answer carries {"token"}.
  static void Authenticate(const nlohmann::ordered_json& user, ResponseCallback callback);
  // PUT "/user/progressNoResponse" with the array of progress records.
  static void PutProgresses(const nlohmann::ordered_json& progresses, ResponseCallback callback);
  // PUT "/user/update/self" with the fields to change.
  static void UpdateUser(const nlohmann::ordered_json& body, ResponseCallback callback);
  // POST "/user/masterworld/{n}" with {"bookname"}; with no book name
  // nothing is sent and one line is logged.
  static void UpdateUserWorld(int64_t worldID, const std::optional<std::string>& bookname, ResponseCallback callback);
};

}  // namespace Lumora::API
