/*
 * Turns the raw parts of a request into checked, typed values. Each reader that can fail takes the
 * response along with its input: on a bad value it writes the error reply itself and returns
 * nullopt, so a caller that gets nothing should return without replying again. A handler gets the
 * body as an object first and then reads its fields from it, stopping at the first one refused.
 */
#include "server/route_support.h"

#include <charconv>

namespace server {

using nlohmann::json;

// The size is checked before parsing, so an oversized body costs no parsing work.
std::optional<json> JsonBody(const Request& req, Response& res) {
  if (req.body.size() > kMaxJsonBody) {
    ReplyError(res, 413, "the request body is larger than 1 MiB");
    return std::nullopt;
  }
  bool tooDeep = false;
  // The outermost value has depth 0, so the 1 in [[1]] has depth 2. Once the flag is set, each
  // further call returns false and the parser drops what it reads instead of building it.
  json::parser_callback_t limit = [&tooDeep](int depth, json::parse_event_t, json&) {
    if (depth > kMaxJsonDepth) tooDeep = true;
    return !tooDeep;
  };
  json body = json::parse(req.body, limit, false);
  // This test comes before is_discarded(), because values dropped by the callback can also leave a
  // discarded result, which would then be reported as invalid JSON.
  if (tooDeep) {
    ReplyError(res, 400, "the request body is nested too deeply");
    return std::nullopt;
  }
  if (body.is_discarded()) {
    ReplyError(res, 400, "the request body is not valid JSON");
    return std::nullopt;
  }
  return body;
}

std::optional<json> JsonObjectBody(const Request& req, Response& res) {
  std::optional<json> body = JsonBody(req, res);
  // An empty body here means JsonBody has already replied, so it is passed on untouched.
  if (body && !body->is_object()) {
    ReplyError(res, 400, "the request body must be a JSON object");
    return std::nullopt;
  }
  return body;
}

std::string RequestToken(const Request& req) {
  std::string bearer = req.BearerToken();
  return bearer.empty() ? req.Header("authorization") : bearer;
}

std::optional<UserRecord> SignedInUser(Accounts& accounts, const Request& req, Response& res) {
  Accounts::TokenResult result = accounts.Check(RequestToken(req));
  switch (result.status) {
    case Accounts::Token::kValid: return std::move(result.user);
    case Accounts::Token::kMissing: ReplyError(res, 401, "sign in first"); break;
    case Accounts::Token::kExpired: ReplyError(res, 401, "the session has expired; sign in again"); break;
    case Accounts::Token::kUnknown: ReplyError(res, 401, "this sign-in is not valid; sign in again"); break;
  }
  return std::nullopt;
}

std::optional<int64_t> IntegerField(const json& body, const char* key, Response& res, int64_t low, int64_t high) {
  auto it = body.find(key);
  // A number such as 3.0 is parsed as floating point and refused. 9223372036854775808 is held as
  // unsigned and would turn negative in the int64_t conversion below, so it is refused before
  // that.
  if (it == body.end() || !it->is_number_integer() ||
      (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))) {
    ReplyError(res, 400, std::string("\"") + key + "\" must be a whole number");
    return std::nullopt;
  }
  const int64_t value = it->get<int64_t>();
  if (value < low || value > high) {
    ReplyError(res, 400, std::string("\"") + key + "\" must be from " + std::to_string(low) + " to " +
                             std::to_string(high));
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> TextField(const json& body, const char* key, Response& res, size_t maxBytes) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) {
    ReplyError(res, 400, std::string("\"") + key + "\" must be a text");
    return std::nullopt;
  }
  // The limit counts UTF-8 bytes, not characters; the reference avoids copying a text that is
  // about to be refused.
  if (it->get_ref<const std::string&>().size() > maxBytes) {
    ReplyError(res, 400, std::string("\"") + key + "\" is too long");
    return std::nullopt;
  }
  return it->get<std::string>();
}

std::optional<bool> BoolField(const json& body, const char* key, Response& res) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_boolean()) {
    ReplyError(res, 400, std::string("\"") + key + "\" must be true or false");
    return std::nullopt;
  }
  return it->get<bool>();
}

void ReplySlowedDown(Response& res, int64_t seconds) {
  ReplyError(res, 429, "too many wrong tries; wait " + std::to_string(seconds) + " seconds and try again");
  res.SetHeader("Retry-After", std::to_string(seconds));
}

std::optional<int64_t> PathNumber(const std::string& text, Response& res, std::string_view what) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so "12a" parses as 12 and only the
  // end check refuses it. Empty text and values beyond int64_t set ec; "-5" is accepted.
  if (ec != std::errc() || end != text.data() + text.size()) {
    ReplyError(res, 404, "no such " + std::string(what));
    return std::nullopt;
  }
  return value;
}

}  // namespace server
