#pragma once
// Shows a world-space character on a canvas: the renderers of `subject`
// (a rig placed anywhere in the world, away from what the main camera
// sees) are painted into this graphic's rectangle, `worldHeight` world
// units from its bottom to its top, centred on the subject plus
// `focusOffset`. Screens whose canvas covers the world (completion, world
// select) so still get a living, blinking, talking character.
#include "platform/camera.h"
#include "platform/ui.h"

namespace Marblemoor {

class CharacterView : public platform::ComponentOf<CharacterView, platform::Graphic> {
 public:
  platform::Ref<platform::Object> subject;
  float worldHeight = 4;
  platform::Vec2 focusOffset{0, 0};
  // The subject is active only while this view is (a rig seen nowhere else
  // rests, and costs nothing, while its view is hidden).
  bool subjectFollowsView = false;

  CharacterView() { raycastTarget = false; }
  // A canvas point in the subject's world, through the rectangle last painted.
  platform::Vec3 ToWorld(platform::Vec2 canvasPoint) const;
  void Paint(platform::DrawList& out, const platform::Rect& r, platform::Color tint) const override;
  void OnCloned(const platform::CloneMap& map) override { subject = map.Remap(subject); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  platform::Ref<platform::Camera> camera_;
  mutable platform::Rect lastRect_{0, 0, platform::kCanvasWidth, platform::kCanvasHeight};
};

}  // namespace Marblemoor
