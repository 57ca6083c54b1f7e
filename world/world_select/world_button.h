#pragma once
// One world on world select: the monster's picture, the world's number,
// its stars, and a padlock that can start the placement test.
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"
#include "world/world_select/lock_animator.h"

namespace Marblemoor {

class WorldButton : public platform::ComponentOf<WorldButton> {
 public:
  void OnCloned(const platform::CloneMap& map) override;
  platform::Ref<platform::Button> button;
  platform::Ref<platform::Image> image;
  platform::Ref<platform::Panel> card;
  platform::Ref<platform::Text> worldText;
  platform::Ref<platform::Object> numberBadge;  // the plate the number stands on
  platform::Ref<platform::Text> total;
  platform::Ref<platform::Object> starRow;
  int32_t worldID = 0;
  platform::Ref<platform::Object> lockIcon;
  platform::Ref<platform::Object> unlockEffect;
  std::string theme, monster;
  platform::Ref<LockAnimator> lockAnimator;
  bool placementTestEnabled = false;

  void MoveToStageSelect();
  void StartPlacementTest();
  void EnablePlacementTest();
  void NextPlacementTest();
  void Shine();

 private:
  void Trigger(const char* name);
};

// The world's monster on a screen: the pictures of the world of the stage
// being played.
class WorldMonster : public platform::ComponentOf<WorldMonster> {
 public:
  platform::Ref<platform::Image> curMonster;
  void SetMonster(int32_t worldId);

 protected:
  void Start() override;
};

}  // namespace Marblemoor
