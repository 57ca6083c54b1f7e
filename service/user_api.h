#pragma once
// Users and sign-in ("/user"): the signed-in user's record, password
// sign-in, parent registration and account creation. Class-level; each
// operation passes the caller's callback through.
#include <optional>

#include <nlohmann/json.hpp>

#include "service/api.h"
#include "service/endpoint_url.h"

namespace Lumora::API {

class UserAPI {
 public:
  // The signed-in parent's user record, set by the parent sign-in flows.
  static inline std::optional<nlohmann::json> localparent;

  // GET "/user" with the current token: 200 with the user record.
  static void GetMe(ResponseCallback callback);
  // POST "/user/authenticate" {"username", "password"} (or a whole
  // registration record): 200 with {"token"}.
  static void Authenticate(const nlohmann::ordered_json& user, ResponseCallback callback);
  // POST "/user/registeruser" with a parent registration record: 201.
  static void RegisterUser(const nlohmann::ordered_json& user, ResponseCallback callback);
  // POST "/user/register" with an array of user records (a single record
  // goes as an array of one): 201.
  static void Register(const nlohmann::ordered_json& users, ResponseCallback callback);
  // POST "/user/forgot" [{"username"}]; the answer is ignored.
  static void ForgotPassword(const std::string& username);

 private:
  static inline EndpointUrl userURL{"/user"};
  static inline EndpointUrl authenticateURL{"/user/authenticate"};
  static inline EndpointUrl registerUserURL{"/user/registeruser"};
  static inline EndpointUrl registerURL{"/user/register"};
  static inline EndpointUrl forgotURL{"/user/forgot"};
};

}  // namespace Lumora::API
