/*
 * Moves an eye picture's bounds against its texture offset, by a distance that grows with the
 * object's world scale.
 */
#include "audio/characters/eye_renderer.h"

namespace Marblemoor {

platform::Rect EyeRenderer::Bounds() const {
  platform::Rect r = SpriteRenderer::Bounds();
  const platform::Vec3 s = object().lossyScale();
  r.x -= mainTextureOffset.x * travel * s.x;
  r.y -= mainTextureOffset.y * travel * s.y;
  return r;
}

}  // namespace Marblemoor
