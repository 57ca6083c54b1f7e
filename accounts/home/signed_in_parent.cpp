/*
 * Replaces whatever the device remembered with one freshly authenticated account, and tells parent
 * profiles from others.
 */
#include "accounts/home/signed_in_parent.h"

#include "accounts/local_data_util.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "service/api_utils.h"
#include "service/group_api.h"

namespace Marblemoor {

void StartParentSession(const std::string& email, const std::string& password, const std::string& token) {
  Lumora::API::GroupAPI::groupID.reset();
  // Must come before Save, which stores "PlayerType", and before the tokens are set; run later, it
  // would wipe what this session has just written.
  if (auto* e = platform::Engine::Current()) e->prefs().DeleteAll();
  if (auto* util = LocalDataUtil::getInstance()) util->Save(email, password);
  Lumora::API::APIUtils::setParentAuthToken(token);
  Lumora::API::APIUtils::setCurrentAuthToken(token);
}

bool IsParent(const nlohmann::json& profile) {
  if (!profile.is_object()) return false;
  auto it = profile.find("userType");
  // The type test goes first, so a missing or non-string "userType" simply means not a parent.
  return it != profile.end() && it->is_string() && *it == "Parent";
}

}  // namespace Marblemoor
