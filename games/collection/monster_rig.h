#pragma once
// The monster of the collection game: the world monster's rig over a drop
// area (it chomps with its happy face on "eat"), and the speech bubble that
// shows the item to collect.
#include "game/answer.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/renderer2d.h"

namespace Marblemoor {

struct MonsterRig {
  platform::Object* root = nullptr;        // the drop area
  platform::Object* monster = nullptr;     // the rig (SetMonsterPoses gives its faces)
  platform::Animator* animator = nullptr;  // the rig's: "eat"
  Answer* answer = nullptr;
};

MonsterRig BuildMonster(platform::Scene& scene, platform::Vec3 at, float size);
// Lays the bubble's contents out once the item is shown: a picture and a
// word side by side, either alone in the middle.
void ArrangeMarker(Answer& answer);

}  // namespace Marblemoor
