#pragma once
// Pictures of store items: built-in ones by resource path, and pictures on
// the content host, fetched once into the asset cache (S3 on "TopBar") and
// handed to every button waiting for them.
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/image.h"

namespace Marblemoor {

class ItemButton;

class StorePictures {
 public:
  // The built-in picture "imgSrc" ("Books/" + imgSrc for a book; a book
  // without a cover of its own gets "Books/cover"). Null when missing.
  static std::shared_ptr<const platform::Sprite> BuiltIn(const std::string& imgSrc, bool book);
  // Gives the button the cached picture, or downloads it first: the
  // content host's sprite address of the name + "?v=3". A failed download
  // logs NAME + " error -> " + the reason and the button keeps no picture.
  static void Fetch(platform::Engine& engine, const std::string& name, platform::Ref<ItemButton> button);
};

}  // namespace Marblemoor
