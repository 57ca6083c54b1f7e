#pragma once
// The remembered sign-in record.
#include <optional>
#include <string>

namespace Marblemoor {

struct LocalData {
  std::optional<std::string> username;  // the e-mail address signed in with
  std::optional<std::string> password;  // in protected form (or, read from a legacy file, its legacy text)
  bool loadOnStart = false;             // set by a remembered sign-in, cleared by sign-out
};

}  // namespace Marblemoor
