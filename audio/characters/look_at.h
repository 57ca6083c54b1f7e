#pragma once
// Points a character's eyes at a target: each frame, before the eyes are
// placed, the eyes' override vector becomes the direction from the
// character's face to the target (or to the pointer when no target is
// set), scaled so that a target `reach` world units away looks all the
// way. Only a change of direction changes the picture.
#include "audio/characters/character_view.h"
#include "audio/characters/eye_controls.h"

namespace Marblemoor {

class LookAt : public platform::ComponentOf<LookAt> {
 public:
  platform::Ref<EyeControls> eyes;       // defaults to its own object's
  platform::Ref<platform::Object> target;  // empty: look at the pointer while it is held
  // Shown through a view on a canvas: the pointer is taken through it.
  platform::Ref<CharacterView> view;
  platform::Vec2 faceOffset{0, 0};       // from the object's position to the face, world units
  float reach = 4;
  // Directions are rounded to this step, so a target that creeps by does
  // not redraw the face every frame.
  float step = 0.125f;
  void OnCloned(const platform::CloneMap& map) override {
    eyes = map.Remap(eyes);
    target = map.Remap(target);
    view = map.Remap(view);
  }

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace Marblemoor
