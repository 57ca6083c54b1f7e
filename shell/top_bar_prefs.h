/*
 * Plain flags that PageVisit hands as a whole to the applyTopBarPrefs hook.
 */
#pragma once
// Which top-bar elements a screen shows; one record per screen.
namespace Marblemoor {

struct TopBarPrefs {
  bool displayBar = true;
  bool displayStoreBtn = false;
  bool displayBagBtn = false;
  bool displayBackButton = true;
  bool raisedBackButton = false;
  bool displayMuteButton = true;
  bool raisedMuteButton = false;
  bool displayAvatar = false;
  bool displayName = false;
  bool displayWorld = false;
  bool displayProgress = false;
  bool displayLives = false;
  bool displayStage = false;
  bool displayPlayerSelect = false;
  bool displayClassSelect = false;
  bool displayMarbles = false;
  bool useLogoutIcon = false;
  // Read by PageVisit::History, not about the bar's look: when false the screen still becomes
  // UIController::current but is not pushed, so GoBack does not return to it.
  bool pushMeToHistory = true;
};

}  // namespace Marblemoor
