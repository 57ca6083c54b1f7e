#pragma once
// The usage log: one POST "/usage" per action ("LOGGED_IN", "USER_LOGOUT",
// "Orvex@" and a screen's name). A log that fails is not retried.
#include <string>

namespace Lumora::API {

class LogAPI {
 public:
  // {"user": the signed-in user record (left out when signed out), "action"}.
  static void LogAction(const std::string& action);
};

}  // namespace Lumora::API
