#pragma once
// The start of a parent's or teacher's session after a sign-in with a
// password: the device starts again from this account alone.
#include <string>

#include <nlohmann/json.hpp>

namespace Marblemoor {

// Clears the group, deletes every stored preference (tokens, remembered
// classes, progress queue, interface variant and the rest), remembers the
// sign-in (which stores "PlayerType" = "Home") and stores the token as the
// parent token and the current token.
void StartParentSession(const std::string& email, const std::string& password, const std::string& token);

// The profile's "userType" is "Parent".
bool IsParent(const nlohmann::json& profile);

}  // namespace Marblemoor
