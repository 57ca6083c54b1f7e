/*
 * Keeps the signed-in user's record and the queue of level results in static state, and moves both
 * between the service, the preferences and the hooks. Init replaces the record, which the
 * accessors then read with fallbacks for absent or mistyped fields. SaveStageProgress merges a
 * result with the earlier one, queues it, stores the queue and sends it; a 200 answer then trims
 * the stored copy. Each result carries a player id, so SetAsideOtherPlayers must run before the
 * queue is stored or sent, and again when playerID changes.
 */
#include "service/player.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/json_numbers.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "service/api.h"
#include "service/player_hooks.h"
#include "service/reward_api.h"
#include "service/user_api.h"
#include "shell/dialog_overlay.h"
#include "shell/json_utils.h"
#include "shell/ui_route_controller.h"

namespace Lumora::API {

namespace {

using nlohmann::json;

// A hook may be left unset; testing it first turns the call into a no-op.
template <class F, class... A>
void Call(const F& hook, A&&... args) {
  if (hook) hook(std::forward<A>(args)...);
}

// Null while no engine is running, so callers test the result before using it.
platform::Preferences* Prefs() {
  platform::Engine* engine = platform::Engine::Current();
  return engine ? &engine->prefs() : nullptr;
}

// The pointer leads into _json itself: it must not be kept past a reset or replacement of the
// record. Null stands for no record, a record that is not an object, or a missing key.
const json* RecordField(std::string_view key) {
  if (!Player::_json || !Player::_json->is_object()) return nullptr;
  auto it = Player::_json->find(key);
  return it == Player::_json->end() ? nullptr : &*it;
}

// A field of another type, such as null, counts as missing, so get cannot throw a type error.
std::string RecordText(std::string_view key, const char* fallback) {
  const json* value = RecordField(key);
  return value && value->is_string() ? value->get<std::string>() : std::string(fallback);
}


int64_t MarbleBits(const char* key) {
  const json* bits = RecordField("marbleBits");
  if (!bits || !bits->is_object()) return 0;
  auto it = bits->find(key);
  if (it == bits->end()) return 0;
  return platform::JsonWholeNumber(*it).value_or(0);
}

void LogAnswer(HttpStatusCode status, const char* success, const char* failure) {
  platform::Log::Info(static_cast<int>(status) == 200 ? success : failure);
}

// The whole text must be the number: "12" gives 12, while "12x", " 12", "+12" and an empty text
// give none.
std::optional<int64_t> ParseInteger(std::string_view text) {
  int64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// Case is folded because AppendEntry writes "True" and "False".
std::optional<bool> ParseMastered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

// One entry of the stored queue: playerID,levelID,True|False,stars%|%
void AppendEntry(std::string& text, const StageProgress& progress) {
  text += progress.playerID;
  text += ',';
  text += std::to_string(progress.levelID);
  text += ',';
  text += progress.isMastered ? "True" : "False";
  text += ',';
  text += std::to_string(progress.starsEarned);
  // The separator follows the last entry too, so two serialized texts can be joined with a plain
  // +. Level 12, mastered with 3 stars by player "p1", becomes "p1,12,True,3%|%".
  text += Player::kEntrySeparator;
}

// Dropping empty pieces keeps the trailing separator from yielding an extra entry: "a%|%b%|%"
// gives "a" and "b". The pieces are views, so the text must outlive them.
std::vector<std::string_view> SplitDroppingEmpty(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  size_t from = 0;
  while (from <= text.size()) {
    size_t at = text.find(separator, from);
    if (at == std::string_view::npos) at = text.size();
    if (at > from) pieces.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  return pieces;
}

}  // namespace

void Player::Init(std::function<void()> callback) {
  if (APIUtils::getCurrentAuthToken().empty()) {
    _json.reset();
    SessionExpires();
    return;
  }
  UserAPI::GetMe([callback = std::move(callback)](HttpStatusCode status, json body) {
    const int code = static_cast<int>(status);
    if (code >= 300) {
      _json.reset();
      SessionExpires();
    } else if (code == 0) {
      platform::Log::Warning("The player profile could not be loaded: the service did not answer");
    } else {
      _json = std::move(body);
      // playerID has to be set before SetAsideOtherPlayers, which compares the queued results with
      // it.
      if (const json* id = RecordField("_id"); id && id->is_string()) playerID = id->get<std::string>();
      // The queue in memory holds only this player's results from now on.
      SetAsideOtherPlayers();
      // Runs after the sorting, so a sync started by the hook finds the queue already limited to
      // this player.
      Call(PlayerHooks::forceSync);
    }
    // The callback runs on failed answers too and receives no status, so it cannot take a record
    // for granted.
    if (callback) callback();
  });
}

void Player::Logout() {
  _json.reset();
  Call(PlayerHooks::forgetRememberedSignIn);
  Call(PlayerHooks::resetMostRecentlyPlayedWorld);
  platform::Log::Info("Player.Logout()");
}

void Player::SessionExpires() {
  platform::Log::Info("Player Not Found");
  if (API::loggedInOutside) return;
  auto* dialog = UI::DialogOverlay::getInstance();
  if (!dialog) {
    platform::Log::Error("The session has expired, but there is no dialog to say so");
    return;
  }
  // The button's handler looks up both instances again when it is pressed instead of capturing the
  // ones of now, which may be gone by then.
  dialog->ShowDialog("Whoops!", "Your session has expired, please sign back in.", true, "OK", false, "", "INFO", [] {
    if (auto* routes = UI::UIRouteController::getInstance()) routes->InvokeRoute("GoTo_PlayerSelect");
    if (auto* overlay = UI::DialogOverlay::getInstance()) overlay->HideDialog();
  });
}

std::string Player::GetUsername() { return RecordText("username", "Marblemoor"); }
std::string Player::GetFirstName() { return RecordText("firstName", "Marble"); }
std::string Player::GetLastName() { return RecordText("lastName", "Moor"); }
std::string Player::GetEmail() { return RecordText("email", ""); }
std::string Player::GetAvatar() { return RecordText("avatar", "avatar-1"); }
std::string Player::GetGrade() { return _grade.value_or("2"); }

std::string Player::GetUserType() {
  platform::Preferences* prefs = Prefs();
  if (prefs && prefs->GetString("PlayerType", "") == "Student") return "Teacher";
  if (!_json) platform::Log::Warning("Player.GetUserType: nobody is signed in");
  // Without a record the type reads as "", which is not "Player", so the result is "Teacher Play".
  return RecordText("userType", "") != "Player" ? "Teacher Play" : "Parent";
}

int64_t Player::GetMarbles() { return MarbleBits("available"); }
int64_t Player::GetMarblesEarned() { return MarbleBits("earned"); }

bool Player::GetPlacementComplete() {
  const json* value = RecordField("placementComplete");
  return value && value->is_boolean() && value->get<bool>();
}

StoreItemMap Player::GetStoreItems() {
  StoreItemMap items;
  const json* list = RecordField("storeItemList");
  if (!list || !list->is_array()) return items;
  for (const json& item : *list) {
    if (!item.is_object()) continue;
    auto id = item.find("_id");
    if (id == item.end() || !id->is_string()) continue;
    // A repeated id keeps the place of its first appearance in the order but takes the later
    // record's contents.
    items[id->get<std::string>()] = item;
  }
  return items;
}

StoreItemMap Player::GetUserItems() {
  StoreItemMap owned;
  const json* items = RecordField("items");
  if (!items || !items->is_object()) return owned;
  const StoreItemMap store = GetStoreItems();
  if (store.empty()) return owned;
  // A non-empty store proves that "storeItemList" exists as an array, so operator[] finds it and
  // inserts nothing into the record while its items are being walked.
  json& list = (*_json)["storeItemList"];
  for (auto it = items->begin(); it != items->end(); ++it) {
    auto record = store.find(it.key());
    if (record == store.end()) continue;
    std::optional<int64_t> quantity;
    if (it->is_object()) {
      if (auto q = it->find("itemQuantity"); q != it->end()) quantity = platform::JsonWholeNumber(*q);
    }
    if (!quantity) {
      platform::Log::Warning("Player: the owned quantity of store item \"" + it.key() + "\" is not a whole number");
      continue;
    }
    json item = record->second;
    item["itemQuantity"] = *quantity;
    // The record's own list holds the same item: it shows the quantity too.
    for (json& listed : list)
      if (listed.is_object() && listed.value("_id", json()) == it.key()) listed["itemQuantity"] = *quantity;
    owned[it.key()] = std::move(item);
  }
  return owned;
}

std::optional<std::string> Player::GetBook(int64_t world) {
  const json* items = RecordField("items");
  // The loop walks a copy of the store list, so id and item stay valid while the record's "items"
  // is changed further down.
  for (const auto& [id, item] : GetStoreItems()) {
    if (item.value("effectType", json()) != "Book") continue;
    // Ownership is the presence of the id in "items", whatever quantity stands there.
    if (items && items->is_object() && items->contains(id)) continue;
    auto quantity = item.find("effectQuantity");
    // For a book this number is compared with the world. It must be stored as an integer: 2
    // matches world 2, 2.0 does not.
    if (quantity == item.end() || !quantity->is_number_integer() || quantity->get<int64_t>() != world) continue;
    // A set hook takes the place of the direct purchase; only one of the two runs.
    if (PlayerHooks::buyItem) {
      PlayerHooks::buyItem(id);
    } else {
      BuyItem(id);
    }
    // Owned from now on, so that a second grant for the same world cannot
    // buy it again before the record is next loaded.
    json& owned = (*_json)["items"];
    if (!owned.is_object()) owned = json::object();
    owned[id] = json{{"itemQuantity", 1}};
    Call(PlayerHooks::addBook, item);
    Call(PlayerHooks::showBookMarker);
    auto name = item.find("name");
    // A granted book without a readable name returns an empty string, which callers can tell from
    // none, the result when nothing was granted.
    return name != item.end() && name->is_string() ? name->get<std::string>() : std::string();
  }
  return std::nullopt;
}

void Player::ModifyMarbles(int64_t amount) {
  // The hook gets the amount at once, without waiting for the service; the answer is only logged.
  Call(PlayerHooks::addMarbles, amount);
  RewardAPI::ModifyMarbles(amount, [](HttpStatusCode status, json) {
    LogAnswer(status, "Marbles Updated", "Marbles Not Updated");
  });
}

void Player::BuyItem(const std::string& itemId) {
  ++purchasesInFlight;
  RewardAPI::BuyItem(itemId, [itemId](HttpStatusCode status, json body) {
    // Reset may set the counter to 0 while an answer is still due; the test keeps that answer from
    // taking it below zero.
    if (purchasesInFlight > 0) --purchasesInFlight;
    LogAnswer(status, "Item Bought", "Item Not Bought");
    if (PlayerHooks::purchaseAnswered) PlayerHooks::purchaseAnswered(itemId, static_cast<int>(status), body);
  });
}

void Player::UseItems(const std::vector<std::string>& itemIds) {
  if (itemIds.empty()) return;
  RewardAPI::UseItems(itemIds, [](HttpStatusCode status, json) { LogAnswer(status, "Items Used", "Item Not Used"); });
}

void Player::UpdateStartingWorld(int64_t startingWorld) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["startingWorld"] = startingWorld;
  // The books are asked for once the service has the starting world: asked
  // for at the same time, a purchase could reach it first and be charged
  // (or refused) as for a player who starts at world 1.
  UserAPI::UpdateUser(body, [startingWorld](HttpStatusCode status, json) {
    LogAnswer(status, "Starting World Updated", "Starting Not Updated");
    // A starting world of 4 asks for the books of worlds 1, 2 and 3; a starting world of 1 asks
    // for none.
    for (int64_t world = 1; world < startingWorld; ++world) GetBook(world);
  });
}

void Player::CompletePlacementTest() {
  if (_json && _json->is_object()) (*_json)["placementComplete"] = true;
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["placementComplete"] = true;
  UserAPI::UpdateUser(body, [](HttpStatusCode status, json) {
    if (static_cast<int>(status) == 200) {
      platform::Log::Info("Placement Completed Updated");
      if (auto* routes = UI::UIRouteController::getInstance()) routes->InvokeRoute("GoTo_WorldSelect");
    } else {
      platform::Log::Info("Placement Completed Not Updated");
    }
  });
}

StageProgress Player::CreateStageProgress(int64_t level, int64_t stars) {
  StageProgress progress(level, stars > 0, stars, playerID);
  if (PlayerHooks::oldStageProgress) {
    // The hook is not told the level, so what it returns must belong to the level being saved.
    // With an old result of mastered and 3 stars, a new run with 0 stars still gives mastered and
    // 3 stars.
    if (std::optional<StageProgress> old = PlayerHooks::oldStageProgress()) {
      if (old->isMastered) progress.isMastered = true;
      if (old->starsEarned > progress.starsEarned) progress.starsEarned = old->starsEarned;
    }
  }
  return progress;
}

void Player::SaveStageProgress(int64_t level, int64_t stars) {
  unsentProgress.insert_or_assign(level, CreateStageProgress(level, stars));
  // While signed out the result stays in memory only, neither stored nor sent.
  if (!_json) return;
  // Storing comes first so that the result survives a failed send, and because the answer handler
  // compares the stored text with the text that was sent.
  SaveUnsentProgress();
  SendStageProgress();
}

std::vector<StageProgress> Player::ProgressDictionaryToArray() {
  std::vector<StageProgress> progresses;
  progresses.reserve(unsentProgress.size());
  for (const auto& [level, progress] : unsentProgress) progresses.push_back(progress);
  return progresses;
}

void Player::SendStageProgress() {
  SetAsideOtherPlayers();
  const std::string setAside = SerializeSetAside();
  // This must be built exactly as SaveUnsentProgress builds it, own results first, since the
  // handler compares the two texts. If level 5 is sent and level 6 is saved before the answer, the
  // stored text has grown, differs from this one and is left alone.
  const std::string stored = SerializeProgress(unsentProgress) + setAside;
  UserAPI::PutProgresses(UI::JSONUtils::arrayToJSON(ProgressDictionaryToArray()),
                         [stored, setAside](HttpStatusCode status, json) {
                           if (static_cast<int>(status) != 200) {
                             Call(PlayerHooks::progressNotSent);
                             return;
                           }
                           Call(PlayerHooks::progressSent);
                           platform::Preferences* prefs = Prefs();
                           // Results queued after this send went out are still only
                           // stored, not sent: keep them for the next send.
                           if (!prefs || (prefs->HasKey(kUnsentProgressKey) &&
                                          prefs->GetString(kUnsentProgressKey, "") != stored)) {
                             return;
                           }
                           if (setAside.empty()) {
                             prefs->DeleteKey(kUnsentProgressKey);
                           } else {
                             prefs->SetString(kUnsentProgressKey, setAside);
                           }
                         });
}

void Player::SetAsideOtherPlayers() {
  // Without a player id nobody's results can be told apart, so nothing is moved.
  if (playerID.empty()) return;
  for (auto it = unsentProgress.begin(); it != unsentProgress.end();) {
    if (it->second.playerID != playerID) {
      otherPlayersProgress.insert_or_assign({it->second.playerID, it->first}, it->second);
      it = unsentProgress.erase(it);
    } else {
      ++it;
    }
  }
  // This loop must come second. The queue is keyed by level alone, so another player's result
  // still in it would block try_emplace for that level, and the set-aside result would then be
  // erased without having been put back.
  for (auto it = otherPlayersProgress.begin(); it != otherPlayersProgress.end();) {
    if (it->first.first == playerID) {
      // try_emplace leaves a result that is already queued for the level in place, so the queued
      // one wins over the set-aside one.
      unsentProgress.try_emplace(it->first.second, it->second);
      it = otherPlayersProgress.erase(it);
    } else {
      ++it;
    }
  }
}

std::string Player::SerializeSetAside() {
  std::string text;
  // The map's key order gives the same text for the same contents, which the comparison in
  // SendStageProgress relies on.
  for (const auto& [key, progress] : otherPlayersProgress) AppendEntry(text, progress);
  return text;
}

bool Player::HasStoredProgressToSend() {
  platform::Preferences* prefs = Prefs();
  if (!prefs || !prefs->HasKey(kUnsentProgressKey)) return false;
  const std::vector<StageProgress> entries = ParseProgressEntries(prefs->GetString(kUnsentProgressKey, ""));
  // With no readable entry or no known player the answer is true: the mere existence of the stored
  // queue then counts.
  if (entries.empty() || playerID.empty()) return true;
  for (const StageProgress& entry : entries)
    if (entry.playerID == playerID) return true;
  return false;
}

std::string Player::SerializeProgress(const std::map<int64_t, StageProgress>& queue) {
  std::string text;
  for (const auto& [level, progress] : queue) AppendEntry(text, progress);
  return text;
}

std::map<int64_t, StageProgress> Player::ParseProgress(const std::string& text) {
  std::map<int64_t, StageProgress> queue;
  // Entries are keyed by level only, whoever the player is, and a later entry replaces an earlier
  // one.
  for (StageProgress& entry : ParseProgressEntries(text)) queue.insert_or_assign(entry.levelID, std::move(entry));
  return queue;
}

std::vector<StageProgress> Player::ParseProgressEntries(const std::string& text) {
  std::vector<StageProgress> entries;
  for (std::string_view piece : SplitDroppingEmpty(text, kEntrySeparator)) {
    const std::vector<std::string_view> fields = SplitDroppingEmpty(piece, ",");
    std::optional<int64_t> level, stars;
    std::optional<bool> mastered;
    if (fields.size() == 4) {
      level = ParseInteger(fields[1]);
      mastered = ParseMastered(fields[2]);
      stars = ParseInteger(fields[3]);
    }
    // These tests ask whether a value was read, not what it is: "False" and 0 stars are accepted.
    if (!level || !mastered || !stars) {
      platform::Log::Warning("Unsent progress: an entry that does not read was skipped");
      continue;
    }
    entries.emplace_back(*level, *mastered, *stars, std::string(fields[0]));
  }
  return entries;
}

void Player::SaveUnsentProgress() {
  platform::Preferences* prefs = Prefs();
  if (!prefs) {
    platform::Log::Error("Unsent progress cannot be stored: the engine is not running");
    return;
  }
  // After sorting, no result is in both maps, so the joined text holds each one once.
  SetAsideOtherPlayers();
  prefs->SetString(kUnsentProgressKey, SerializeProgress(unsentProgress) + SerializeSetAside());
}

void Player::LoadUnsentProgress() {
  // Both maps are emptied before the early return, so a missing stored queue leaves nothing of the
  // former contents.
  unsentProgress.clear();
  otherPlayersProgress.clear();
  platform::Preferences* prefs = Prefs();
  if (!prefs || !prefs->HasKey(kUnsentProgressKey)) return;
  for (StageProgress& entry : ParseProgressEntries(prefs->GetString(kUnsentProgressKey, ""))) {
    // While no player is known every entry goes to the queue; SetAsideOtherPlayers sorts them once
    // Init has set playerID.
    if (playerID.empty() || entry.playerID == playerID) {
      unsentProgress.insert_or_assign(entry.levelID, std::move(entry));
    } else {
      // std::move is only a cast, so the key pair is copied from entry before the map takes over
      // its contents.
      otherPlayersProgress.insert_or_assign({entry.playerID, entry.levelID}, std::move(entry));
    }
  }
}

// Only the state in memory is cleared; the queue stored in the preferences stays and can be loaded
// again.
void Player::Reset() {
  _json.reset();
  playerID.clear();
  _grade.reset();
  unsentProgress.clear();
  otherPlayersProgress.clear();
  latestWorldUnlocked = 1;
  purchasesInFlight = 0;
}

}  // namespace Lumora::API
