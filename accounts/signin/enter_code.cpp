/*
 * Runs the picture-code entry for classes and players, from the taps to the service's answer. Taps
 * fill codeArray, Next sets submitCode, and Update sends the code once the network is verified. An
 * accepted class code is saved in the preferences and leads to the player cards; an accepted
 * player code sets the auth token, loads the profile and opens the world selection. A refusal
 * blocks sending until the dialog's OK resets the slots. The remembered lists, chosen player and
 * group id are static because they pass between screens.
 */
#include "accounts/signin/enter_code.h"

#include "accounts/home/home_screen_parts.h"
#include "accounts/signin/player_select_screen.h"
#include "game/game_utils.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/usage.h"
#include "platform/reachability.h"
#include "service/api_utils.h"
#include "service/group_api.h"
#include "service/player.h"
#include "service/user_api.h"
#include "shell/config.h"
#include "shell/dialog_overlay.h"
#include "shell/reachability_setup.h"
#include "shell/shell_hooks.h"

namespace Marblemoor {

using namespace platform;
using Lumora::API::HttpStatusCode;
using Lumora::UI::ShellHooks;

namespace {
// Null when no engine is running, so each caller checks it before reading or writing.
Preferences* Prefs() {
  Engine* e = Engine::Current();
  return e ? &e->prefs() : nullptr;
}
void Usage(const char* event) {
  if (Engine* e = Engine::Current()) e->usage().Send(event);
}
void StoreStudentType() {
  if (auto* p = Prefs()) p->SetString("PlayerType", "Student");
}
// "a%|%b%|%" gives "a" and "b": the empty piece after the last separator is skipped. A text
// without a separator comes back as one entry, and an empty text gives an empty list.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  const std::string sep = EnterCode::kSeparator;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(sep, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + sep.size();
  }
  return out;
}
// Puts a separator after every entry, the last one included, which Split accepts.
std::string Join(const std::vector<std::string>& list) {
  std::string out;
  for (const auto& s : list) out += s + EnterCode::kSeparator;
  return out;
}
// An entry never holds the separator: it would split one class in two and
// shift the parallel lists.
std::string WithoutSeparator(std::string text) {
  // Searches from the beginning after each replacement, because separators can overlap: "%|%|%"
  // first becomes "%/%|%", which still holds one, and then "%/%/%". Each pass removes one bar, so
  // the loop ends.
  const std::string sep = EnterCode::kSeparator;
  for (size_t at; (at = text.find(sep)) != std::string::npos;) text.replace(at, sep.size(), "%/%");
  return text;
}
int Status(HttpStatusCode s) { return static_cast<int>(s); }
}  // namespace

// A missing key, a number, null or an entry that is not an object all give an empty string, so
// callers can read fields from an answer without checking its shape first.
std::string EntryField(const nlohmann::json& entry, const char* key) {
  if (!entry.is_object()) return "";
  auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void PlayBadCodeLine() {
  const auto& keys = EnterCode::badCode;
  ShellHooks::Call(ShellHooks::playWarning, keys[Random::Range(0, static_cast<int>(keys.size()))]);
}

void ShowInvalidCodeDialog(std::function<void()> onOk) {
  auto* dialog = Lumora::UI::DialogOverlay::getInstance();
  if (!dialog) return;
  dialog->ShowDialog("Whoops!", "Try again.", true, "OK", false, "", "INFO", [onOk] {
    if (onOk) onOk();
    // The overlay is fetched again because it may be gone by the time OK is pressed.
    if (auto* d = Lumora::UI::DialogOverlay::getInstance()) d->HideDialog();
  });
}

// Each list is replaced only if its key exists; otherwise the list in memory stays. The result
// depends on the saved "classList" text alone, and the player type is stored only when that holds
// something.
bool EnterCode::Load() {
  Preferences* p = Prefs();
  if (!p) return false;
  if (p->HasKey("codeList")) codeList = Split(p->GetString("codeList"));
  if (p->HasKey("classList")) classList = Split(p->GetString("classList"));
  if (p->HasKey("classAvatarList")) avatarList = Split(p->GetString("classAvatarList"));
  if (!p->HasKey("classList") || p->GetString("classList").empty()) return false;
  StoreStudentType();
  return true;
}

void EnterCode::Save() {
  Preferences* p = Prefs();
  if (!p) return;
  StoreStudentType();
  p->SetString("codeList", Join(codeList));
  p->SetString("classList", Join(classList));
  p->SetString("classAvatarList", Join(avatarList));
}

// Preferences and memory must be cleared together. If the lists stayed in memory, the next Save
// would write the forgotten classes back.
void EnterCode::ClearClassCodes() {
  if (Preferences* p = Prefs())
    for (const char* key : {"codeList", "classList", "classAvatarList"})
      if (p->HasKey(key)) p->DeleteKey(key);
  codeList.clear();
  classList.clear();
  avatarList.clear();
}

bool EnterCode::Remember(const std::string& code, const std::string& groupName, const std::string& avatar) {
  for (const auto& c : codeList)
    if (c == code) return false;
  codeList.push_back(WithoutSeparator(code));
  // Saved as JSON text, quotes included, so a missing group name is stored as two quote marks, an
  // entry that Split keeps. ClassSelectScreen decodes it for display.
  classList.push_back(WithoutSeparator(nlohmann::json(groupName).dump()));
  avatarList.push_back(WithoutSeparator(avatar));
  Save();
  return true;
}

void EnterCode::Start() {
  if (rememberCodePopup) rememberCodePopup->SetActive(false);
  Load();
  PlayPhrase(codeType == CodeType::Class ? "enteraccesscode" : "enterplayercode");
  // Takes its size from iconArray, so the screen builder must have added the slots before Start
  // runs. Later code uses one index for both arrays and relies on their equal length.
  codeArray.assign(iconArray.size(), -1);
  Reset();
  if (backButton) backButton->AddListener([this] { Delete(); });
  if (nextButton) nextButton->AddListener([this] { CallSubmitCode(); });
  // The listeners capture an index and look the button up at the time of the tap, so codeButtons
  // must keep its order and length after this.
  for (size_t i = 0; i < codeButtons.size(); ++i)
    if (codeButtons[i].button) codeButtons[i].button->AddListener([this, i] { EnterPicture(codeButtons[i]); });
}

// Also runs when OK closes the wrong-code dialog: the whole code is wiped, and clearing wrongCode
// lets Update work again.
void EnterCode::Reset() {
  wrongCode = false;
  codeIndex = 0;
  for (int& c : codeArray) c = -1;
  for (auto& icon : iconArray)
    if (icon) icon->SetActive(false);
  if (nextButton) nextButton->interactable = false;
}

// Pictures 3, 0, 5 give "3,0,5". This text is what the service receives and what codeList
// remembers, so changing its form would break the match with saved classes.
std::string EnterCode::CodeText() const {
  std::string out;
  for (size_t i = 0; i < codeArray.size(); ++i) out += (i ? "," : "") + std::to_string(codeArray[i]);
  return out;
}

// A class code fills the slots from left to right through codeIndex, and taps beyond the last slot
// are ignored. A player button knows its slot, so a second tap in the same row replaces the first
// choice.
void EnterCode::EnterPicture(const CodeButton& b) {
  int slot = -1;
  if (codeType == CodeType::Player) {
    slot = b.index;
  } else if (codeIndex < static_cast<int>(codeArray.size())) {
    slot = codeIndex++;
  }
  if (slot < 0 || slot >= static_cast<int>(codeArray.size())) return;
  codeArray[slot] = b.code;
  if (auto& icon = iconArray[slot]) {
    icon->SetActive(true);
    if (auto* panel = icon->GetComponent<Panel>()) panel->color = b.color;
    if (Object* pic = icon->FindChild("picture"))
      if (auto* image = pic->GetComponent<Image>()) image->sprite = b.picture;
  }
  // Next opens only when no slot is -1. Player slots fill in any order, so all of them are
  // checked, not just the last.
  bool full = true;
  for (int c : codeArray) full = full && c != -1;
  if (nextButton) nextButton->interactable = full;
}

void EnterCode::Delete() {
  Usage("classCode.delete");
  if (codeType == CodeType::Player) {
    // Player slots fill in any order: the last filled slot from the right.
    for (int i = static_cast<int>(codeArray.size()) - 1; i >= 0; --i) {
      // With slots 0 and 2 filled, slot 2 is emptied, even if slot 0 was tapped last.
      if (codeArray[i] == -1) continue;
      codeArray[i] = -1;
      if (iconArray[i]) iconArray[i]->SetActive(false);
      if (nextButton) nextButton->interactable = false;
      return;
    }
    return;
  }
  if (codeIndex == 0) return;
  // codeIndex names the next free slot, so it steps back first: with two pictures entered it goes
  // from 2 to 1, and slot 1 is emptied and becomes the next to fill.
  --codeIndex;
  codeArray[codeIndex] = -1;
  if (iconArray[codeIndex]) iconArray[codeIndex]->SetActive(false);
  if (nextButton) nextButton->interactable = false;
}

// Next is disabled at once against a second press. The code is not sent here; Update sends it when
// the requested network check has succeeded.
void EnterCode::CallSubmitCode() {
  if (nextButton) nextButton->interactable = false;
  submitCode = true;
  if (auto* r = Reachability::Current()) r->forceReverification();
}

void EnterCode::Update() {
  // wrongCode pauses the screen while the dialog is open; finished stops it for good.
  if (wrongCode || finished) return;
  const ReachabilityStatus status = Lumora::UI::CurrentNetworkStatus();
  if (status == ReachabilityStatus::PendingVerification) return;
  if (submitCode && status == ReachabilityStatus::NetVerified) {
    // Cleared before Send so that the following frames do not repeat the request.
    submitCode = false;
    Send();
    return;
  }
  // Also runs when the network is not verified; submitCode then stays set, and the code goes out
  // once it is.
  GameUtils::TestConnection();
}

void EnterCode::Send() {
  // A copy taken at sending. The slots can still change while the answer is awaited, and the class
  // must be remembered under the code the service accepted.
  submittedCode = CodeText();
  if (codeType == CodeType::Class) {
    SendClassCode();
  } else {
    SendPlayerCode();
  }
}

void EnterCode::SendClassCode() {
  Ref<EnterCode> self = MakeRef(this);
  Lumora::API::GroupAPI::getGroupByGroupCode(submittedCode, [self](HttpStatusCode status, nlohmann::json answer) {
    // The answer may come after the screen is gone, so self is tested before use.
    if (!self) return;
    if (Status(status) == 200 && answer.is_object()) {
      self->ClassAccepted(answer);
    } else {
      Log::Info("Wrong group code");
      self->Refused(true, "classCode.failed");
    }
  });
}

// usageEvent is read only when voiceAndUsage is true, so the quiet refusal after groupLogin may
// pass null.
void EnterCode::Refused(bool voiceAndUsage, const char* usageEvent) {
  wrongCode = true;
  submitCode = false;
  if (voiceAndUsage) PlayBadCodeLine();
  Ref<EnterCode> self = MakeRef(this);
  ShowInvalidCodeDialog([self] {
    if (self) self->Reset();
  });
  if (nextButton) nextButton->interactable = true;
  if (voiceAndUsage) Usage(usageEvent);
}

void EnterCode::ClassAccepted(const nlohmann::json& answer) {
  StoreStudentType();
  // Kept because Continue takes the group id and roster from it.
  tempRes = answer;
  bool known = false;
  for (const auto& c : codeList) known = known || c == submittedCode;
  if (!known) {
    finished = true;
    Remember(submittedCode, EntryField(answer, "groupName"), EntryField(answer, "avatar"));
  }
  Continue();
}

void EnterCode::RememberClassCode() {
  Remember(submittedCode, EntryField(tempRes, "groupName"), EntryField(tempRes, "avatar"));
  Continue();
}

void EnterCode::DontRememberClassCode() { Continue(); }

// Group id and roster are set before the scene change, since PlayerSelectScreen::Start reads the
// roster. Without a roster the array is empty and no cards appear.
void EnterCode::Continue() {
  if (rememberCodePopup) rememberCodePopup->SetActive(false);
  groupID = EntryField(tempRes, "_id");
  PlayerSelectScreen::roster = tempRes.is_object() && tempRes.contains("roster") ? tempRes["roster"] : nlohmann::json::array();
  GoTo("GoTo_PlayerSelect");
  Usage("classCode.success");
}

// Two ways to sign in: a roster entry with an "_id" authenticates with its user name and the
// picture code as password, while one without goes through groupLogin with the class id and the
// whole entry.
void EnterCode::SendPlayerCode() {
  const nlohmann::json entry = selectedPlayer;
  Lumora::API::Player::Grade(EntryField(entry, "grade"));
  StoreStudentType();
  Ref<EnterCode> self = MakeRef(this);
  if (entry.is_object() && entry.contains("_id")) {
    nlohmann::ordered_json body = {{"username", EntryField(entry, "username")}, {"password", submittedCode}};
    Lumora::API::UserAPI::Authenticate(body, [self](HttpStatusCode status, nlohmann::json answer) {
      if (!self) return;
      if (Status(status) != 200) {
        Log::Info("Wrong player code");
        self->Refused(true, "playerCode.failure");
        return;
      }
      // The token is stored before Init starts, so that it is in place when the profile is loaded.
      Lumora::API::APIUtils::setCurrentAuthToken(Lumora::API::APIUtils::retrieveToken(answer));
      self->finished = true;  // no more connection tests while the profile loads
      // This callback captures nothing from the screen, so it does not depend on the screen still
      // existing.
      Lumora::API::Player::Init([] {
        ShellHooks::Call(ShellHooks::logAction, std::string("LOGGED_IN"));
        GoTo("GoTo_WorldSelect");
        Usage("playerCode.success");
      });
    });
    return;
  }
  Lumora::API::GroupAPI::groupLogin(groupID, entry, submittedCode, [self](HttpStatusCode status, nlohmann::json answer) {
    if (!self) return;
    if (Status(status) != 200 || !answer.is_object()) {
      self->Refused(false, nullptr);
      return;
    }
    // A group in the answer replaces the id and, if present, the roster held so far; without one,
    // both stay as they were.
    if (answer.contains("group") && answer["group"].is_object()) {
      groupID = EntryField(answer["group"], "_id");
      if (answer["group"].contains("roster")) PlayerSelectScreen::roster = answer["group"]["roster"];
    }
    Lumora::API::APIUtils::setCurrentAuthToken(Lumora::API::APIUtils::retrieveToken(answer));
    self->finished = true;
    Lumora::API::Player::Init([] { GoTo("GoTo_WorldSelect"); });
  });
}

void EnterCode::GoToWebsite() { Device::OpenUrl(Lumora::UI::Config::Get("webSite").value_or("")); }

}  // namespace Marblemoor
