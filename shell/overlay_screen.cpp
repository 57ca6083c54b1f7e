/*
 * Switches the store and inventory overlays so that showing one hides the other, skipping overlays
 * and hooks that are not set.
 */
#include "shell/overlay_screen.h"

namespace Lumora::UI {

void OverlayScreen::Awake() {
  if (instance) return;  // later overlays never replace the first
  instance = MakeRef(this);
  if (handOverToStageRules) handOverToStageRules();
}

void OverlayScreen::ShowStore(bool active) {
  if (storeOverlay) storeOverlay->SetActive(active);
  if (inventoryOverlay) inventoryOverlay->SetActive(false);
  // Runs on hiding too, since active is not consulted.
  if (refreshStoreItems) refreshStoreItems();
}

void OverlayScreen::ShowInventory(bool active) {
  if (setGamePaused) setGamePaused(active);
  if (inventoryOverlay) inventoryOverlay->SetActive(active);
  if (storeOverlay) storeOverlay->SetActive(false);
}

void OverlayScreen::Unpause() {
  if (setGamePaused) setGamePaused(false);
}

bool OverlayScreen::isOpen() const {
  return (storeOverlay && storeOverlay->activeSelf()) || (inventoryOverlay && inventoryOverlay->activeSelf());
}

void OverlayScreen::HideAll() {
  // Hiding through ShowInventory also clears the pause, which ShowStore does not touch.
  ShowInventory(false);
  ShowStore(false);
}

}  // namespace Lumora::UI
