#pragma once
// The strip at the top of every screen: back and music buttons, the
// player's avatar and name, the world title or stage label, the Marbles
// counter, store and backpack buttons. Each screen chooses its elements
// with a TopBarPrefs record. The bar also runs the world-unlocked alert
// and the animation of hearts being added. One live instance, in the base
// scene.
#include <functional>
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/top_bar_prefs.h"

namespace Marblemoor {

class TopBar : public platform::ComponentOf<TopBar> {
 public:
  static inline platform::Ref<TopBar> instance;
  static inline const platform::Color kAlertColor = platform::Color::Rgb(255, 185, 11);
  static inline const platform::Color kBarColor{0, 0, 0, 138.f / 255.f};
  // The alert's words in dark ink on the golden bar (in the bar's own
  // colour they could not be seen).
  static inline const platform::Color kAlertTextColor = platform::Color::Rgb(51, 51, 77);

  platform::Ref<platform::Object> muteBtn, raisedMuteBtn, backBtn, raisedBackBtn, storeBtn, bagBtn;
  platform::Ref<platform::Image> backImage, raisedBackImage;  // the back buttons' icons
  platform::Ref<platform::Panel> barBackground;                // tinted during an alert
  platform::Ref<platform::Object> progress, lives, stageIndicator, appBar, marbles;
  platform::Ref<platform::Text> stageText, worldText, nameText, alertText, playerSelect, classSelect;
  platform::Ref<platform::Object> avatar;
  platform::Ref<platform::Text> avatarLetter;
  platform::Ref<platform::Object> muteIcon, raisedMuteIcon, heartEffect, bookMarker;
  std::shared_ptr<const platform::Sprite> backIcon, leaveIcon;

  // The backpack, when the store is built: reload it from the profile, and
  // show only its books.
  static inline std::function<void()> reloadBackpack;
  static inline std::function<void()> showBooksInBackpack;

  std::string avatarString;
  bool showAlert = false;
  bool inGame = false;
  bool displayBook = false;

  void UpdateTopBar(const TopBarPrefs& prefs);
  static void SetTopBarTitle(const std::string& text);
  void SetStageNumber(const std::string& text);
  void ShowAlert(const std::string& text);
  platform::Routine animateAlert(std::string text);
  void RemoveAlert();
  void AddHearts(int n);
  void ForceSync();
  void MuteBackgroundAudio();
  // The player's name and the first letter of it on the avatar.
  void ShowPlayer();
  void ClearPlayer();
  // Both mute icons follow the music switch.
  void RefreshMuteIcons();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  platform::Routine Hearts(int n);
  bool alertTextShowing() const;
  bool worldWanted_ = false;  // the screen's prefs show the world title (the alert stands in its place)
};

// Builds the top bar's canvas in the base scene and connects it to the
// router and the player profile.
void AddTopBarToBaseScene(platform::Scene& scene);

}  // namespace Marblemoor
