#pragma once
// Where decoded items get their sounds and pictures: the asset cache answers
// by file name (with extension, e.g. "cat.wav", "cat.png").
#include <memory>
#include <string>

#include "platform/image.h"

namespace platform {
struct AudioClip;
}  // namespace platform

namespace Marblemoor {

class ItemMediaSource {
 public:
  virtual ~ItemMediaSource() = default;
  // The cached clip of that name, or null when it is not cached.
  virtual std::shared_ptr<platform::AudioClip> GetAudioWithKey(const std::string& name) const = 0;
  // A new picture made from the cached image of that name, or null.
  virtual std::shared_ptr<platform::Sprite> GetSpriteWithKey(const std::string& name) const = 0;
};

}  // namespace Marblemoor
