#pragma once
// One entry of a theme-art array: a built-in picture named by its resource
// path and drawn the first time it is asked for, or a picture handed in
// directly. Asking again gives the same picture (or the same nothing: a
// missing picture is logged once, by the resource loader).
#include <memory>
#include <string>

#include "platform/image.h"
#include "platform/ui.h"

namespace Marblemoor {

class ArtPicture {
 public:
  ArtPicture() = default;
  // maxSide: the longer side in pixels the vector picture is drawn at.
  static ArtPicture FromResource(std::string path, int maxSide);
  static ArtPicture FromSprite(std::shared_ptr<const platform::Sprite> sprite);

  // The picture, or null when there is none.
  std::shared_ptr<const platform::Sprite> Get() const;
  // The resource path ("" for a picture handed in directly).
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int maxSide_ = 0;
  mutable std::shared_ptr<const platform::Sprite> sprite_;
  mutable bool resolved_ = false;
};

// Puts a built-in picture into its object's Image when the object wakes, so
// a template that names a large picture costs nothing until it is spawned.
class ResourceImage : public platform::ComponentOf<ResourceImage> {
 public:
  std::string resource;
  int maxSide = 0;

 protected:
  void Awake() override;
};

}  // namespace Marblemoor
