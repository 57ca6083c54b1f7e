#pragma once
// The class code and player code screens: the child taps picture buttons
// into slots and presses Next. A class code that worked is remembered on
// the device so the class is offered as a button next time.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/image.h"
#include "platform/ui.h"

namespace Marblemoor {

enum class CodeType { Class = 0, Player = 1 };

struct CodeButton {
  int code = 0;
  platform::Ref<platform::Button> button;
  int index = 0;  // the slot a player code button fills
  std::shared_ptr<platform::Sprite> picture;
  platform::Color color;
};

class EnterCode : public platform::ComponentOf<EnterCode> {
 public:
  static constexpr const char* kSeparator = "%|%";
  // Remembered classes, parallel lists: entry i of each is one class.
  static inline std::vector<std::string> codeList;
  static inline std::vector<std::string> classList;   // the group name in JSON string form
  static inline std::vector<std::string> avatarList;  // the class picture key
  static inline nlohmann::json selectedPlayer;        // the roster entry chosen
  static inline std::string groupID;                  // the class whose roster is shown
  static inline const std::vector<std::string> badCode = {"whoops", "seeifanadult", "letsgivethatcode"};

  CodeType codeType = CodeType::Class;
  std::vector<CodeButton> codeButtons;
  std::vector<platform::Ref<platform::Object>> iconArray;  // a slot's picture: Panel + child Image
  std::vector<int> codeArray;                               // -1: empty slot
  int codeIndex = 0;
  std::string submittedCode;
  nlohmann::json tempRes;
  bool submitCode = false, wrongCode = false, finished = false;
  platform::Ref<platform::Button> backButton, nextButton;
  platform::Ref<platform::Object> rememberCodePopup;

  void CallSubmitCode();
  void GoToWebsite();
  void RememberClassCode();
  void DontRememberClassCode();
  void Reset();
  void EnterPicture(const CodeButton& button);
  void Delete();
  // The slots joined by ",".
  std::string CodeText() const;

  // Reads the remembered classes; true when "classList" holds any.
  static bool Load();
  static void Save();
  static void ClearClassCodes();
  // Appends a class unless its code is remembered already; false then.
  static bool Remember(const std::string& code, const std::string& groupName, const std::string& avatar);

 protected:
  void Start() override;
  void Update() override;

 private:
  void Send();
  void SendClassCode();
  void SendPlayerCode();
  void ClassAccepted(const nlohmann::json& answer);
  void Continue();
  void Refused(bool voiceAndUsage, const char* usageEvent);
};

// Plays one of the wrong-code lines, chosen at random.
void PlayBadCodeLine();
// "Whoops!" / "Try again.": one "OK" that runs onOk and closes it.
void ShowInvalidCodeDialog(std::function<void()> onOk);
// A roster entry's text field, "" when it is not text.
std::string EntryField(const nlohmann::json& entry, const char* key);

}  // namespace Marblemoor
