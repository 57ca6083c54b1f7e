/*
 * Builds a one-key JSON body for each reward route and passes it through one shared PUT helper, so
 * headers and method are decided in a single place.
 */
#include "service/reward_api.h"

#include "service/endpoint_url.h"
#include "service/request_headers.h"

namespace Lumora::API {

namespace {

const EndpointUrl kModifyMarbles("/reward/modifymarbles");
const EndpointUrl kBuyItem("/reward/buyitem");
const EndpointUrl kUseItems("/reward/useitems");

// Takes body and callback by value so that both can be moved on to the send.
void Put(const EndpointUrl& route, nlohmann::ordered_json body, ResponseCallback callback) {
  API::send(route, HttpMethod::PUT, JsonAuthHeaders(), std::move(body), std::move(callback));
}

}  // namespace

void RewardAPI::ModifyMarbles(int64_t marbles, ResponseCallback callback) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["marbles"] = marbles;
  Put(kModifyMarbles, std::move(body), std::move(callback));
}

void RewardAPI::BuyItem(const std::string& itemId, ResponseCallback callback) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["itemId"] = itemId;
  Put(kBuyItem, std::move(body), std::move(callback));
}

// The list is written as given, duplicates included; an empty one is still sent, as an empty
// array.
void RewardAPI::UseItems(const std::vector<std::string>& itemIds, ResponseCallback callback) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["itemsUsed"] = itemIds;
  Put(kUseItems, std::move(body), std::move(callback));
}

}  // namespace Lumora::API
