#pragma once
// The reward routes: Marbles, purchases and used store items. Each is a PUT
// with the JSON content type and the current token.
#include <cstdint>
#include <string>
#include <vector>

#include "service/api.h"

namespace Lumora::API {

class RewardAPI {
 public:
  // "/reward/modifymarbles" with {"marbles": integer}.
  static void ModifyMarbles(int64_t marbles, ResponseCallback callback);
  // "/reward/buyitem" with {"itemId": string}.
  static void BuyItem(const std::string& itemId, ResponseCallback callback);
  // "/reward/useitems" with {"itemsUsed": [string, ...]}.
  static void UseItems(const std::vector<std::string>& itemIds, ResponseCallback callback);
};

}  // namespace Lumora::API
