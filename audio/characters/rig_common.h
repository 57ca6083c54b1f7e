#pragma once
// The common skeleton of a rig: the root with its registry entry,
// animator and state checker, the "rig" child that animations bounce and
// turn, and the mouth shapes picked by the "mouthControl" scale.
#include <string>

#include "audio/characters/rigs.h"

namespace Marblemoor::rig {

struct Built {
  platform::Object* root;
  platform::Object* body;  // "rig": every visible part is under it
  platform::Animator* anim;
};

// The root is built inactive, so that no creation step runs before the
// rig is complete; Finish switches it on (its parts wake then, in order).
Built Root(platform::Engine& e, const RigOptions& o, const std::string& defaultName, Actor kind);
platform::Object* Finish(const Built& b);
// Mouth pictures <prefix>0 .. <prefix>(count - 1), one shown at a time.
void AddMouth(platform::Object* root, platform::Object* body, const std::string& prefix, int count, float height);

}  // namespace Marblemoor::rig
