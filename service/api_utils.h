#pragma once
// Class-level helpers shared by every endpoint group: the API root, the two
// standard headers, the stored sign-in tokens and status numbers.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "service/http_status_code.h"

namespace Lumora::API {

// Header name -> value, built fresh for every request.
using HeaderMap = std::map<std::string, std::string>;

class APIUtils {
 public:
  // The configuration's "api" value; empty (with one error line) while the
  // configuration is not loaded or has no such key.
  static std::string API_root();

  // "Content-Type" = "application/json".
  static void addJsonHeader(HeaderMap& headers);
  // "Authorization" = the "auth_token" value. With no token stored, logs the
  // error "NULL Token 1" and adds nothing.
  static void addAuthHeader(HeaderMap& headers);
  // The same with the "auth_token_parent" value when forceParentToken is
  // set. With no token to add, logs the error "NULL Token 2".
  static void addAuthHeader(HeaderMap& headers, bool forceParentToken);

  // Stored tokens; a missing key reads as the empty text.
  static std::string getCurrentAuthToken();
  static std::string getParentAuthToken();
  static void setCurrentAuthToken(std::string_view token);
  static void setParentAuthToken(std::string_view token);

  // The top-level string "token" of a sign-in answer, or empty.
  static std::string retrieveToken(const nlohmann::json& response);

  // The status whose integer is the number (named or not).
  static HttpStatusCode getStatusCode(int64_t status) { return static_cast<HttpStatusCode>(status); }
};

}  // namespace Lumora::API
