/*
 * Carries a tap on a world over to the stage map and chooses the monster's picture. A normal visit
 * and a placement test both leave the chosen world, theme and monster in WorldBuilder's static
 * fields and clear stagesJSON so that the stages are fetched. World select decides which of the
 * two a button allows.
 */
#include "world/world_select/world_button.h"

#include "content/asset_manager.h"
#include "game/game_utils.h"
#include "platform/image.h"
#include "platform/usage.h"
#include "service/player.h"
#include "shell/overlay_screen.h"
#include "shell/ui_controller.h"
#include "world/world_bank.h"
#include "world/world_builder.h"
#include "world/world_select_state.h"

namespace Marblemoor {

using namespace platform;

namespace {
bool OverlayOpen() { return Lumora::UI::OverlayScreen::instance && Lumora::UI::OverlayScreen::instance->isOpen(); }
}  // namespace

void WorldButton::MoveToStageSelect() {
  if (OverlayOpen()) return;
  engine().usage().Send("worldSelect.select", {{"world", static_cast<int64_t>(worldID)}});
  WorldBuilder::curWorld = worldID;
  WorldBuilder::theme = theme;
  WorldBuilder::monster = monster;
  if (auto* ui = Lumora::UI::UIController::getInstance()) ui->goToStageSelect();
  WorldSelectState::mostRecentlyPlayedWorld = worldID;
  WorldBuilder::stagesJSON = nullptr;
  Lumora::API::Player::unsentProgress.clear();
  if (AssetManager* assets = AssetManager::GetInstance()) assets->LoadWorldAnimations(worldID);
}

void WorldButton::StartPlacementTest() {
  // World select gives each button's padlock this listener, so the flag is what keeps the other
  // locked worlds from starting a test.
  if (!placementTestEnabled || OverlayOpen()) return;
  WorldBuilder::curWorld = worldID;
  GameUtils::isPlacementTest = true;
  // The bank is asked because the button holds no placement stage ids. An unknown id gives an
  // empty world, so no null check is needed.
  const World& world = WorldBank::GetWorldById(worldID);
  WorldBuilder::placementStages = world.placementStages;
  WorldBuilder::placementStageIndex = 0;
  WorldBuilder::theme = world.theme;
  WorldBuilder::monster = world.monster;
  WorldBuilder::stagesJSON = nullptr;
  if (auto* ui = Lumora::UI::UIController::getInstance()) ui->goToStageSelect();
  if (AssetManager* assets = AssetManager::GetInstance()) assets->LoadWorldAnimations(worldID);
}

void WorldButton::Trigger(const char* name) {
  if (lockAnimator) lockAnimator->SetTrigger(name);
}

void WorldButton::EnablePlacementTest() {
  placementTestEnabled = true;
  Trigger("hidden");
}

// Differs from EnablePlacementTest only in the trigger name; the padlock bounces for both.
void WorldButton::NextPlacementTest() {
  placementTestEnabled = true;
  Trigger("hide");
}

// Also ends the offer, so a tap on the glowing padlock does nothing.
void WorldButton::Shine() {
  placementTestEnabled = false;
  Trigger("shine");
}

// Without a current stage the monster of world 1 is shown.
void WorldMonster::Start() { SetMonster(GameUtils::stage ? GameUtils::stage->worldID : 1); }

void WorldMonster::SetMonster(int32_t worldId) {
  if (!curMonster) return;
  AssetManager* assets = AssetManager::GetInstance();
  auto anims = assets ? assets->GetWorldAnims(worldId) : nullptr;
  // The loaded animation's neutral pose comes first, then the built-in picture. If neither is
  // found, the image keeps the sprite it has.
  BundlePicture pose = anims && anims->monsterAnim ? anims->monsterAnim->Pose("neutral") : nullptr;
  if (!pose) {
    const World* w = WorldBank::GetWorld(worldId);
    if (w && !w->monster.empty()) pose = LoadSpriteResource("ThemeArt/Monsters/" + w->monster + "/neutral", 512);
  }
  if (pose) curMonster->sprite = pose;
}

// A Ref to a part of the button needs a line here when it is added, so that a clone uses its own
// parts.
void WorldButton::OnCloned(const CloneMap& map) {
  button = map.Remap(button);
  image = map.Remap(image);
  card = map.Remap(card);
  worldText = map.Remap(worldText);
  numberBadge = map.Remap(numberBadge);
  total = map.Remap(total);
  starRow = map.Remap(starRow);
  lockIcon = map.Remap(lockIcon);
  unlockEffect = map.Remap(unlockEffect);
  lockAnimator = map.Remap(lockAnimator);
}

}  // namespace Marblemoor
