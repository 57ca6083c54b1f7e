#pragma once
// The two full-screen overlays of the top bar: the item store and the
// backpack. The backpack pauses the mini-game while it is open.
#include <functional>

#include "platform/engine.h"

namespace Lumora::UI {

class OverlayScreen : public platform::ComponentOf<OverlayScreen> {
 public:
  static inline platform::Ref<OverlayScreen> instance;
  platform::Ref<platform::Object> storeOverlay;
  platform::Ref<platform::Object> inventoryOverlay;
  // Hooks to the store and backpack controllers and the stage rules' pause
  // flag, filled when those modules are present.
  static inline std::function<void()> refreshStoreItems;
  static inline std::function<void(bool)> setGamePaused;
  static inline std::function<void()> handOverToStageRules;

  void ShowStore(bool active);
  void ShowInventory(bool active);
  void Unpause();
  bool isOpen() const;
  void HideAll();
  static void HideAllOverlays() {
    if (instance) instance->HideAll();
  }

 protected:
  void Awake() override;
};

}  // namespace Lumora::UI
