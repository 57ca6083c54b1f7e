#pragma once
// A picture drawn with a texture offset, the way an eye's material shows
// its pupil: the picture is shifted by −mainTextureOffset × travel world
// units, so an offset of (−0.5, 0) moves the pupil half its travel right.
#include "platform/renderer2d.h"

namespace Marblemoor {

class EyeRenderer : public platform::ComponentOf<EyeRenderer, platform::SpriteRenderer> {
 public:
  platform::Vec2 mainTextureOffset{0, 0};
  float travel = 0.1f;  // world units per whole texture offset
  platform::Rect Bounds() const override;
};

}  // namespace Marblemoor
