#pragma once
// The service's own version. Clients compare the major number with the one
// they support, so it changes only with incompatible route changes.
#include <string_view>

namespace server {

inline constexpr std::string_view kServiceName = "marblemoor-service";
inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionPatch = 0;
inline constexpr std::string_view kServiceVersion = "3.0.0";

}  // namespace server
