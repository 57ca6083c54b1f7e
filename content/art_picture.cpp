/*
 * Keeps a picture as a path until it is needed: ArtPicture loads on the first Get, ResourceImage
 * when its object wakes.
 */
#include "content/art_picture.h"

namespace Marblemoor {

ArtPicture ArtPicture::FromResource(std::string path, int maxSide) {
  ArtPicture p;
  p.path_ = std::move(path);
  p.maxSide_ = maxSide;
  return p;
}

ArtPicture ArtPicture::FromSprite(std::shared_ptr<const platform::Sprite> sprite) {
  ArtPicture p;
  p.sprite_ = std::move(sprite);
  // Makes Get return this sprite, even a null one, without trying a path.
  p.resolved_ = true;
  return p;
}

std::shared_ptr<const platform::Sprite> ArtPicture::Get() const {
  if (!resolved_) {
    resolved_ = true;
    if (!path_.empty()) sprite_ = platform::LoadSpriteResource(path_, maxSide_);
  }
  return sprite_;
}

void ResourceImage::Awake() {
  auto* image = object().GetComponent<platform::Image>();
  // A sprite that is already set wins over the resource.
  if (!image || image->sprite || resource.empty()) return;
  image->sprite = platform::LoadSpriteResource(resource, maxSide);
}

}  // namespace Marblemoor
