#pragma once
// Moves between screens: loads a screen's scene in the background behind
// the loading screen, swaps it in, and keeps the back history.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "shell/class_singleton.h"

namespace Lumora::UI {

class UIController : public ClassSingleton<UIController> {
 public:
  // Run-wide state (kept for the whole run, across screens).
  static inline std::optional<std::vector<std::string>> history;  // a stack; back() is the top
  static inline std::string current;
  static inline std::shared_ptr<platform::AsyncOp> curAsync;
  static void ResetRunState();

  platform::Ref<platform::Object> loadingScreen;
  platform::Ref<platform::Text> loadingText;
  platform::Ref<platform::Text> remainingText;
  platform::Ref<platform::Object> loadingBar;
  platform::Ref<platform::Image> foreground;

  void switchView(const std::string& name);
  void playGame();
  void playGame(const std::string& scene);
  void goToStageSelect();
  void Back();
  void UpdateLoadingBar(float fill);
  void AndroidBackBackButton();
  void ShowLoadingScreen(const std::string& text);
  void HideLoadingScreen();
  void GoBack();

  static const std::vector<std::string>& MiniGameScenes();
  static bool IsMiniGameScene(const std::string& name);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  platform::Routine LoadScreen(std::string name);
};

}  // namespace Lumora::UI
