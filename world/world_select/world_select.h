#pragma once
// World select: sends progress still waiting to be sent, then fetches the
// worlds and shows one button per world in a sideways list, scrolls to the
// world played last, animates the opening of a newly opened world and
// offers the placement test on the first locked world.
#include <vector>

#include "audio/audio_controller.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "service/progress_retry.h"
#include "shell/class_singleton.h"
#include "world/world_bank.h"
#include "world/world_select/world_button.h"
#include "world/world_select_state.h"

namespace Marblemoor {

class WorldSelect : public Lumora::UI::ClassSingleton<WorldSelect> {
 public:
  // Run-wide (see WorldSelectState).
  static inline auto& worldIcons = WorldSelectState::worldIcons;
  static inline int32_t& mostRecentlyPlayedWorld = WorldSelectState::mostRecentlyPlayedWorld;
  static inline bool& sendingStageProgress = Lumora::API::ProgressRetry::sendingStageProgress;
  static inline bool& waitingForSendResponse = Lumora::API::ProgressRetry::waitingForSendResponse;
  static inline bool& placementUnlocked = WorldSelectState::placementUnlocked;
  static inline bool& placementDisabled = WorldSelectState::placementDisabled;
  static constexpr int32_t kLastWorld = 25;

  platform::Ref<platform::RectTransform> scrollRect;  // the visible part of the list
  platform::Ref<platform::Object> worldButtonTemplate;
  platform::Ref<platform::RectTransform> content;
  Clip instrumentalTheme;
  platform::Color lockedColor{0.75f, 0.75f, 0.75f, 1};
  platform::Color hiddenColor{0, 0, 0, 1};
  float buttonPitch = 440;  // distance between button centres in the list
  std::vector<platform::Ref<WorldButton>> worldButtons;
  int32_t mostRecentlyUnlockedWorld = 0;
  platform::Ref<WorldButton> mostRecntlyUnlockedButton;
  bool playAnimation = false;
  bool worldsAreParsed = false;
  bool callingWorldAPI = false;
  // Where the list is scrolled: 0 at the left end, 1 at the right end.
  float horizontalNormalizedPosition = 0;

  void CreateAndPopulateButtons(const WorldMap& worlds);
  void LockButton(WorldButton& button, bool hide);
  void UnlockButton(WorldButton& button);
  platform::Routine UnlockWorld(platform::Ref<WorldButton> button);
  platform::Routine ShowThisWorld(int32_t world);
  // The list position that shows a world's button.
  float ScrollPositionOf(const WorldButton& button) const;
  void SetScroll(float normalized);
  WorldButton* ButtonOf(int32_t world) const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void WorldsAnswer(int status, const nlohmann::json& worlds);
  float ButtonX(const WorldButton& b) const;
};

// Registers the scene "WorldSelect" and connects world select to the world
// bank, the asset manager and the progress sender.
void RegisterWorldSelectScene(platform::Engine& engine);

}  // namespace Marblemoor
