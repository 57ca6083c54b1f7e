#pragma once
// The monster of the collection game: its picture over a drop area, a
// happy face shown while it eats, and the speech bubble that shows the
// item to collect.
#include "game/answer.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/renderer2d.h"

namespace Marblemoor {

struct MonsterRig {
  platform::Object* root = nullptr;  // the drop area
  platform::Animator* animator = nullptr;  // "eat"
  platform::SpriteRenderer* neutral = nullptr;
  platform::SpriteRenderer* happy = nullptr;
  Answer* answer = nullptr;
};

// Parameter "eat" (trigger); states Idle (a slow breath) and Eat (a chomp
// with the happy face).
std::shared_ptr<const platform::AnimatorController> MonsterAnimatorController();

MonsterRig BuildMonster(platform::Scene& scene, platform::Vec3 at, float size);
// Lays the bubble's contents out once the item is shown: a picture and a
// word side by side, either alone in the middle.
void ArrangeMarker(Answer& answer);

}  // namespace Marblemoor
