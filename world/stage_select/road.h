#pragma once
// One straight piece of road on the stage map.
#include "platform/engine.h"
#include "platform/ui.h"

namespace Marblemoor {

class Road : public platform::ComponentOf<Road> {
 public:
  platform::Ref<platform::RectTransform> rect;
  platform::Ref<platform::Panel> image;  // the road's surface, tinted by the builder
  platform::Ref<platform::Panel> edge;   // its darker verge
  void OnCloned(const platform::CloneMap& map) override {
    rect = map.Remap(rect);
    image = map.Remap(image);
    edge = map.Remap(edge);
  }
};

}  // namespace Marblemoor
