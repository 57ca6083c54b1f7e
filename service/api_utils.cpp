/*
 * Keeps the two sign-in tokens in the engine's preferences and puts them into the headers of
 * outgoing requests. Nothing is cached here: each header built reads the preferences again, so a
 * token written by a setter counts from the next request on. Taking a token out of a sign-in
 * answer does not store it; the caller has to pass it to a setter.
 */
#include "service/api_utils.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "shell/config.h"
#include "shell/debug_logging.h"

namespace Lumora::API {

namespace {

std::string ReadToken(const char* key) {
  platform::Engine* engine = platform::Engine::Current();
  if (!engine) return {};
  return engine->prefs().GetString(key, "");
}

void WriteToken(const char* key, std::string_view token) {
  platform::Engine* engine = platform::Engine::Current();
  if (!engine) {
    platform::Log::Error(std::string("Cannot store the sign-in token \"") + key + "\": the engine is not running");
    return;
  }
  engine->prefs().SetString(key, token);
}

// The token becomes the whole header value, with no scheme word in front, and replaces an entry
// already there. An empty token leaves the map as it was, and the caller is told only through the
// log.
void AddToken(HeaderMap& headers, const std::string& token, const char* missingMessage) {
  if (token.empty()) {
    platform::Log::Error(missingMessage);
    return;
  }
  headers["Authorization"] = token;
}

}  // namespace

std::string APIUtils::API_root() {
  std::optional<std::string> root = UI::Config::Get("api");
  if (!root) {
    platform::Log::Error("The service address (configuration key \"api\") is not set; requests cannot reach the service");
    return {};
  }
  return *root;
}

void APIUtils::addJsonHeader(HeaderMap& headers) { headers["Content-Type"] = "application/json"; }

void APIUtils::addAuthHeader(HeaderMap& headers) { AddToken(headers, getCurrentAuthToken(), "NULL Token 1"); }

// When the parent token is forced but not stored, the current token does not step in: the header
// is left out.
void APIUtils::addAuthHeader(HeaderMap& headers, bool forceParentToken) {
  AddToken(headers, forceParentToken ? getParentAuthToken() : getCurrentAuthToken(), "NULL Token 2");
}

std::string APIUtils::getCurrentAuthToken() { return ReadToken(UI::Constants::authTokenKey); }
std::string APIUtils::getParentAuthToken() { return ReadToken(UI::Constants::authTokenParentKey); }
void APIUtils::setCurrentAuthToken(std::string_view token) { WriteToken(UI::Constants::authTokenKey, token); }
void APIUtils::setParentAuthToken(std::string_view token) { WriteToken(UI::Constants::authTokenParentKey, token); }

std::string APIUtils::retrieveToken(const nlohmann::json& response) {
  if (!response.is_object()) return {};
  auto it = response.find("token");
  // An answer may lack "token" or hold another type there, and get<std::string>() would throw on a
  // non-string.
  if (it == response.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

}  // namespace Lumora::API
