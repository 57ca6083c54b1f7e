#pragma once
// Points where the shell calls subsystems that are wired in by their own
// modules at start-up (sign-out, the remembered sign-in, the stage being
// played, the top bar, the audio). An unset hook does nothing; queries
// answer as if nobody were signed in and no stage were being played.
#include <functional>
#include <string>

#include "platform/usage.h"
#include "shell/top_bar_prefs.h"

namespace Lumora::UI {

struct ShellHooks {
  // Player and accounts.
  static inline std::function<void()> playerLogout;
  static inline std::function<std::string()> userType;
  static inline std::function<void(const std::string&)> logAction;
  static inline std::function<void()> resumeRememberedSignIn;
  static inline std::function<bool()> hasSavedClassCodes;
  static inline std::function<bool()> parentSignedIn;
  // The stage being played.
  static inline std::function<std::string()> currentGameType;
  static inline std::function<platform::UsageData()> stageBackUsage;
  static inline std::function<void()> backOutOfStage;
  static inline std::function<bool()> isPlacementStage;
  // Audio.
  static inline std::function<void()> playWorldTheme;
  // Plays a recorded warning line by its key (through the audio controller).
  static inline std::function<void(const std::string& key)> playWarning;
  // Plays a recorded phrase by its key ("welcometoMM").
  static inline std::function<void(const std::string& key)> playPhrase;
  // Top bar.
  static inline std::function<bool()> topBarExists;
  static inline std::function<void(const Marblemoor::TopBarPrefs&)> applyTopBarPrefs;
  static inline std::function<void()> clearTopBarPlayer;
  static inline std::function<void()> removeTopBarAlert;

  static void Reset() {
    playerLogout = nullptr;
    userType = nullptr;
    logAction = nullptr;
    resumeRememberedSignIn = nullptr;
    hasSavedClassCodes = nullptr;
    parentSignedIn = nullptr;
    currentGameType = nullptr;
    stageBackUsage = nullptr;
    backOutOfStage = nullptr;
    isPlacementStage = nullptr;
    playWorldTheme = nullptr;
    playWarning = nullptr;
    playPhrase = nullptr;
    topBarExists = nullptr;
    applyTopBarPrefs = nullptr;
    clearTopBarPlayer = nullptr;
    removeTopBarAlert = nullptr;
  }
  template <class F, class... A>
  static void Call(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
  }
};

}  // namespace Lumora::UI
