#pragma once
// Our characters, built as layered rigs: every part is a picture on the
// same square canvas (assets/art/Characters/...), stacked at the
// character's spot, so only what animates moves: the pupils (eye
// renderers), the lids (the "Eye Layer"), the mouth shapes (a
// MeshSpriteChanger driven by the "Talk Layer" or the "Talking" flag) and
// the symbols. Each rig carries its ActorReference, Animator, CheckState,
// EyeControls, ActorSymbols and ActorEffects as its kind needs.
#include <memory>
#include <string>

#include "audio/actor.h"
#include "platform/animator.h"
#include "platform/engine.h"

namespace Marblemoor {

struct RigOptions {
  platform::Vec3 position{0, 0, 0};  // the character's feet-to-head box centre
  float height = 3;                  // world units of the square canvas
  platform::Object* parent = nullptr;
  std::string name;                  // empty: the kind's name
};

// The mascot: idle, Happy, Dancing, No, Eating; blinks; talks by its
// "Talk Layer"; an emote symbol (none, heart, star, note, drop) and a
// sparkle effect. While it is happy or dancing the thought bubble hides.
platform::Object* BuildTibo(platform::Engine& e, const RigOptions& o = {});
// The beaver: idle, Happy; blinks; talks while its bool "Talking" is set.
platform::Object* BuildBeaver(platform::Engine& e, const RigOptions& o = {});
// The thought bubble: shown while its bool "ShowBubble" is set; the symbol
// "thought" shows a marble, star, heart, book or apple.
platform::Object* BuildThoughtBubble(platform::Engine& e, const RigOptions& o = {});
// The props: log (trigger "Wobble"), jar (bool "Glow"), firefly (flies),
// position marker (bounces).
platform::Object* BuildProp(platform::Engine& e, Actor kind, const RigOptions& o = {});

// The animation state machines of the rigs (shared by every copy).
std::shared_ptr<const platform::AnimatorController> TiboController();
std::shared_ptr<const platform::AnimatorController> BeaverController();
std::shared_ptr<const platform::AnimatorController> ThoughtBubbleController();

// Pieces for building other rigs of the same kind of art.
namespace rig {
// A canvas pixel (x right, y down, 0..512) in the rig's world units.
platform::Vec3 At(float px, float py, float height, float z = 0);
// A child showing a full-canvas picture of the rig.
platform::Object* Part(platform::Object* parent, const std::string& name, const std::string& picture, float height,
                       float z);
// A part that turns and scales about the canvas pixel (px, py).
platform::Object* PivotedPart(platform::Object* parent, const std::string& name, const std::string& picture,
                              float height, float z, float px, float py);
// Eyes, pupils (eye renderers following their markers), lids on a pivot at
// the top of the eyes, and EyeControls on `root`. The picture folder is
// "Characters/<art>/".
void AddFace(platform::Object* root, platform::Object* body, const std::string& art, float height);
// Base-layer clip helpers.
std::shared_ptr<platform::AnimClip> Clip(std::string name, float length, bool loop,
                                         std::vector<platform::AnimTrack> tracks = {});
// The eye layer: Open, and Blink on the trigger "Blink" (lids close and open).
platform::AnimLayer EyeLayer();
// A looping clip that steps the mouth controller's vertical scale through
// the shapes, holding each for `hold` seconds.
std::shared_ptr<platform::AnimClip> MouthCycle(std::string name, const std::vector<int>& shapes, float hold);
}  // namespace rig

}  // namespace Marblemoor
