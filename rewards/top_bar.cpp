/*
 * Switches the bar's elements on and off to suit the current screen and plays two timed routines,
 * the alert and the added hearts. UpdateTopBar applies a screen's prefs, but while the alert text
 * is showing it leaves the name and avatar alone and only remembers whether the world title is
 * wanted. RemoveAlert later uses that note to bring the title back. The alert's text loop runs
 * until showAlert is cleared, which it checks after each wait.
 */
#include "rewards/top_bar.h"

#include "audio/music_switch.h"
#include "game/game_utils.h"
#include "platform/log.h"
#include "rewards/reward_count.h"
#include "service/player.h"
#include "service/player_hooks.h"
#include "shell/overlay_screen.h"
#include "shell/shell_hooks.h"
#include "shell/ui_route_controller.h"

namespace Marblemoor {

using namespace platform;

namespace {
// These helpers skip empty references, so the bar can be updated before all its parts are
// connected.
void SetActive(const Ref<Object>& o, bool on) {
  if (o) o->SetActive(on);
}
void SetActive(const Ref<Text>& t, bool on) {
  if (t) t->object().SetActive(on);
}
void Route(const char* name) {
  if (auto* routes = Lumora::UI::UIRouteController::getInstance()) routes->InvokeRoute(name);
}
}  // namespace

// The first bar stays. A second one destroys its own object and returns before it touches the
// instance or the music state.
void TopBar::Awake() {
  if (instance && instance.get() != this) {
    engine().Destroy(&object());
    return;
  }
  instance = MakeRef(this);
  inGame = false;
  MusicSwitch::ApplyStoredState();
  RefreshMuteIcons();
}

void TopBar::OnDestroy() {
  // The check matters when a duplicate is destroyed: it must not clear the reference to the bar
  // that stays.
  if (instance.get() == this) instance = {};
}

bool TopBar::alertTextShowing() const { return alertText && alertText->object().activeSelf(); }

void TopBar::UpdateTopBar(const TopBarPrefs& p) {
  SetActive(appBar, p.displayBar);
  SetActive(storeBtn, p.displayStoreBtn);
  SetActive(bagBtn, p.displayBagBtn);
  // The normal and the raised button are never shown together: with the back button wanted,
  // raisedBackButton picks one of the two. The mute buttons work the same way.
  SetActive(backBtn, p.displayBackButton && !p.raisedBackButton);
  SetActive(raisedBackBtn, p.displayBackButton && p.raisedBackButton);
  SetActive(muteBtn, p.displayMuteButton && !p.raisedMuteButton);
  SetActive(raisedMuteBtn, p.displayMuteButton && p.raisedMuteButton);
  if (!alertTextShowing()) {
    SetActive(avatar, p.displayAvatar);
    SetActive(nameText, p.displayName);
  }
  worldWanted_ = p.displayWorld;
  SetActive(worldText, p.displayWorld && !alertTextShowing());
  SetActive(progress, p.displayProgress);
  SetActive(lives, p.displayLives);
  SetActive(stageIndicator, p.displayStage);
  SetActive(playerSelect, p.displayPlayerSelect);
  SetActive(classSelect, p.displayClassSelect);
  SetActive(marbles, p.displayMarbles);
  auto icon = p.useLogoutIcon ? leaveIcon : backIcon;
  if (backImage) backImage->sprite = icon;
  if (raisedBackImage) raisedBackImage->sprite = icon;
  if (p.displayAvatar || p.displayName) ShowPlayer();
  RefreshMuteIcons();
}

void TopBar::RefreshMuteIcons() {
  // Does nothing until both icons are connected.
  if (!muteIcon || !raisedMuteIcon) return;
  const bool off = !MusicSwitch::IsOn();
  muteIcon->SetActive(off);
  raisedMuteIcon->SetActive(off);
}

void TopBar::SetTopBarTitle(const std::string& text) {
  TopBar* bar = instance.get();
  if (!bar) return;
  bar->inGame = false;
  if (bar->worldText) bar->worldText->text = text;
}

void TopBar::SetStageNumber(const std::string& text) {
  // Goes first, so the label is not set beside a running alert.
  RemoveAlert();
  inGame = true;
  if (stageText) stageText->text = text;
}

void TopBar::ShowAlert(const std::string& text) { StartRoutine(animateAlert(text)); }

// The text is taken by value because the routine goes on long after the caller's string may be
// gone.
Routine TopBar::animateAlert(std::string text) {
  showAlert = true;
  Route("GoTo_WorldSelect");
  co_await WaitSeconds{6};
  Route("GoTo_StageSelect");
  if (displayBook) {
    displayBook = false;
    SetActive(bookMarker, false);
    // The backpack is opened first and then filtered to its books.
    if (auto* overlay = Lumora::UI::OverlayScreen::instance.get()) overlay->ShowInventory(true);
    if (showBooksInBackpack) showBooksInBackpack();
  }
  if (barBackground) barBackground->color = kAlertColor;
  if (alertText) alertText->color = kAlertTextColor;
  // Types the text letter by letter, lets it pulse for 100 steps of 0.04 seconds, about 4 seconds,
  // and starts over.
  while (true) {
    if (!showAlert) co_return;
    SetActive(nameText, false);
    SetActive(avatar, false);
    SetActive(worldText, false);  // the alert is written where the title stands
    SetActive(alertText, true);
    if (!alertText) co_return;
    alertText->text.clear();
    alertText->object().SetLocalScale({1, 1, 1});
    for (char c : text) {
      co_await WaitSeconds{0.05f};
      if (!showAlert) co_return;
      alertText->text += c;
    }
    float scale = 1.0f, step = -0.01f;
    for (int i = 0; i < 100; ++i) {
      co_await WaitSeconds{0.04f};
      if (!showAlert) co_return;
      scale += step;
      // The size shrinks from 1.0 to about 0.86 and then grows back, turning at each end.
      if (scale <= 0.86f) step = 0.01f;
      if (scale >= 1.0f) step = -0.01f;
      alertText->object().SetLocalScale({scale, scale, 1});
    }
  }
}

void TopBar::RemoveAlert() {
  showAlert = false;
  if (barBackground) barBackground->color = kBarColor;
  if (alertText) alertText->color = Color::Rgb(255, 255, 255);
  SetActive(nameText, true);
  SetActive(avatar, true);
  SetActive(alertText, false);
  SetActive(worldText, worldWanted_);
}

void TopBar::AddHearts(int n) { StartRoutine(Hearts(n)); }

Routine TopBar::Hearts(int n) {
  for (int i = 0; i < n; ++i) {
    // Room is checked anew for each heart. With three to add and room for two, two play for a
    // second each and the third is skipped without a wait.
    if (!GameUtils::CanAddHeart()) continue;
    SetActive(heartEffect, true);
    co_await WaitSeconds{0.75f};
    SetActive(heartEffect, false);
    GameUtils::AddHeart();
    co_await WaitSeconds{0.25f};
  }
}

void TopBar::ForceSync() {
  RewardCount::SyncData();
  if (reloadBackpack) reloadBackpack();
}

void TopBar::MuteBackgroundAudio() {
  MusicSwitch::Toggle();
  RefreshMuteIcons();
}

void TopBar::ShowPlayer() {
  // Without a loaded player the name is empty, which empties both texts.
  const std::string name = Lumora::API::Player::GetJson() ? Lumora::API::Player::GetFirstName() : std::string();
  if (nameText) nameText->text = name;
  if (avatarLetter) avatarLetter->text = name.empty() ? std::string() : name.substr(0, 1);
}

void TopBar::ClearPlayer() {
  avatarString.clear();
  if (nameText) nameText->text.clear();
  if (avatarLetter) avatarLetter->text.clear();
}

}  // namespace Marblemoor
