#pragma once
// The signed-in user as the service returned them, with typed accessors that
// fall back to fixed defaults when nobody is signed in, and the queue of
// per-level progress that waits to reach the service. Class-level: it lives
// for the whole run.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <nlohmann/ordered_map.hpp>

#include "service/stage_progress.h"

namespace Lumora::API {

// Store item id -> store item record, in the order of the user record's list.
using StoreItemMap = nlohmann::ordered_map<std::string, nlohmann::json>;

class Player {
 public:
  static inline std::optional<nlohmann::json> _json;  // none when signed out
  static inline std::string playerID;
  static inline std::optional<std::string> _grade;
  // Level id -> the level's latest result, waiting to be sent.
  static inline std::map<int64_t, StageProgress> unsentProgress;
  static inline int32_t latestWorldUnlocked = 1;
  // Purchases sent and not answered yet.
  static inline int32_t purchasesInFlight = 0;
  // Results of players other than the signed-in one (a shared device): kept
  // in the stored queue, never sent under another player's sign-in, and
  // back in the queue when their player signs in again.
  static inline std::map<std::pair<std::string, int64_t>, StageProgress> otherPlayersProgress;

  static constexpr const char* kUnsentProgressKey = "unsentProgress";
  static constexpr const char* kEntrySeparator = "%|%";

  // Loads the user record (GET "/user"), then calls the callback. With no
  // token: no record, the session-expired dialog, and no callback. An answer
  // of 300 or more: no record and the dialog. No answer at all (status 0)
  // keeps whatever record there was, with a warning.
  static void Init(std::function<void()> callback);
  // Signs out locally: no record; the remembered sign-in is not used on the
  // next start; world select starts again at world 1. Tokens, the player id,
  // the grade and the queue stay.
  static void Logout();
  // "Whoops!" / "Your session has expired, please sign back in." with "OK",
  // which opens player select; nothing while API::loggedInOutside is set.
  static void SessionExpires();

  static const std::optional<nlohmann::json>& GetJson() { return _json; }
  static std::string GetUsername();   // "Marblemoor"
  static std::string GetFirstName();  // "Marble"
  static std::string GetLastName();   // "Moor"
  static std::string GetEmail();      // ""
  static std::string GetAvatar();     // "avatar-1"
  static std::string GetGrade();      // "2" until a grade is set
  static void Grade(const std::string& grade) { _grade = grade; }
  // "Teacher" (stored "PlayerType" is "Student"), else "Teacher Play" when
  // the record's "userType" is not "Player", else "Parent".
  static std::string GetUserType();
  static int64_t GetMarbles();        // "marbleBits" "available", 0
  static int64_t GetMarblesEarned();  // "marbleBits" "earned", 0
  static bool GetPlacementComplete();
  static void SetLatestWorldUnlocked(int32_t world) { latestWorldUnlocked = world; }
  static int32_t GetLatestWorldUnlocked() { return latestWorldUnlocked; }
  // Every store item of the record by "_id" (later duplicates win).
  static StoreItemMap GetStoreItems();
  // The store items the user owns, each with its "itemQuantity" set (also
  // in the record's own list).
  static StoreItemMap GetUserItems();
  // Grants the first book of the world the user does not own yet: buys it,
  // adds it to the backpack, shows the book marker and returns its name.
  static std::optional<std::string> GetBook(int64_t world);

  static void ModifyMarbles(int64_t amount);
  static void BuyItem(const std::string& itemId);
  static void UseItems(const std::vector<std::string>& itemIds);
  // Sends the starting world; once it is answered, grants the books of every
  // world before it.
  static void UpdateStartingWorld(int64_t startingWorld);
  // Marks the placement test done at once and tells the service; on success
  // opens world select.
  static void CompletePlacementTest();

  // A result that never loses what the level had before the stage: a
  // mastered level stays mastered, more stars stay.
  static StageProgress CreateStageProgress(int64_t level, int64_t stars);
  // Queues the result under its level (replacing an older one); while
  // signed in, stores the queue and sends it.
  static void SaveStageProgress(int64_t level, int64_t stars);
  // Sends the signed-in player's queue as one array. On 200 the stored queue
  // is deleted, or keeps only other players' results (unless results were
  // queued after this send went out); otherwise it stays for the next try.
  // The queue in memory is kept either way.
  static void SendStageProgress();
  static std::vector<StageProgress> ProgressDictionaryToArray();
  static void SaveUnsentProgress();
  // Reads the stored queue into memory; pieces without four readable fields
  // are skipped. Other players' results go to otherPlayersProgress.
  static void LoadUnsentProgress();
  // The stored queue holds something to send for the signed-in player: it
  // exists and is not made only of other players' results.
  static bool HasStoredProgressToSend();
  // Moves other players' results out of the queue and the signed-in
  // player's set-aside results back in.
  static void SetAsideOtherPlayers();
  // The stored form of the queue, and back.
  static std::string SerializeProgress(const std::map<int64_t, StageProgress>& queue);
  static std::map<int64_t, StageProgress> ParseProgress(const std::string& text);
  // Every readable entry of a stored text, in order.
  static std::vector<StageProgress> ParseProgressEntries(const std::string& text);
  // The stored form of otherPlayersProgress.
  static std::string SerializeSetAside();

  // Back to the state of a new run (tests).
  static void Reset();
};

}  // namespace Lumora::API
