#pragma once
// What the game routes share: reading a JSON body within limits, finding
// the signed-in user from the "Authorization" header, and reading typed
// fields with a clear refusal when one is wrong.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "server/accounts.h"
#include "server/http_types.h"
#include "server/json_reply.h"

namespace server {

constexpr size_t kMaxJsonBody = 1024 * 1024;
constexpr int kMaxJsonDepth = 32;

// The body as JSON; otherwise answers 413 (over 1 MiB) or 400 (not JSON,
// or nested deeper than kMaxJsonDepth) and returns nothing.
std::optional<nlohmann::json> JsonBody(const Request& req, Response& res);
// The same, and the body must be a JSON object.
std::optional<nlohmann::json> JsonObjectBody(const Request& req, Response& res);

// The token of a request: the bare "Authorization" value, or the part after
// "Bearer ".
std::string RequestToken(const Request& req);
// The signed-in user; otherwise answers 401 with a message and returns
// nothing.
std::optional<UserRecord> SignedInUser(Accounts& accounts, const Request& req, Response& res);

// Typed fields of a body object. Each returns nothing after answering 400
// with a message that names the field.
std::optional<int64_t> IntegerField(const nlohmann::json& body, const char* key, Response& res,
                                    int64_t low = INT64_MIN, int64_t high = INT64_MAX);
std::optional<std::string> TextField(const nlohmann::json& body, const char* key, Response& res,
                                     size_t maxBytes = 1024);
std::optional<bool> BoolField(const nlohmann::json& body, const char* key, Response& res);

// 429 with Retry-After, after too many wrong passwords or codes.
void ReplySlowedDown(Response& res, int64_t seconds);

// A path value that must be a whole number; answers 404 otherwise.
std::optional<int64_t> PathNumber(const std::string& text, Response& res, std::string_view what);

}  // namespace server
