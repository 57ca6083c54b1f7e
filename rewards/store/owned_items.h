#pragma once
// Keeps the signed-in player's record (Lumora::API::Player) in step with
// what the store and the backpack do, so that a grid reloaded from the
// record shows what the child did: a purchase takes the cost off
// "marbleBits" "available" and adds one to "items"; a use takes one away.
// The service's answer to a purchase is the truth: a 200 replaces
// "marbleBits" and "items" with the answer's; a refusal reloads the
// profile, which brings the counter and the backpack back in line.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "service/http_status_code.h"

namespace Marblemoor {

class OwnedItems {
 public:
  static void Bought(const std::string& itemId, int64_t cost);
  static void Used(const std::string& itemId);
  static void PurchaseAnswered(const std::string& itemId, int status, const nlohmann::json& body);
};

}  // namespace Marblemoor
