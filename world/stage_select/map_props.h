#pragma once
// The stage map's props: the position marker over the stage played last
// ("you are here"), and in a cave world the jar in the corner that opens
// Reginald's caves ("GoTo_Caves"). Both move while the map's cue runs (the
// marker bounces, the jar glows) and rest after it, so the map goes still.
#include "platform/engine.h"
#include "platform/ui.h"

namespace Marblemoor {

class MapProps : public platform::ComponentOf<MapProps> {
 public:
  platform::Ref<platform::Object> marker;   // the marker's rig (far from any camera)
  platform::Ref<platform::Object> jar;      // the jar's rig
  platform::Ref<platform::Object> jarView;  // its view and button; shown in cave worlds
  float restAfter = 3;                      // seconds of movement after the map is built

  // The stage button the marker stands on, once placed.
  platform::Object* markedButton() const { return marked_.get(); }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  platform::Ref<platform::Object> marked_;
  double placedAt_ = -1;
  bool resting_ = false;
};

}  // namespace Marblemoor
