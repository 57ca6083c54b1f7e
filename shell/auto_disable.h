#pragma once
// Hides its object (or destroys it) a while after each time it is shown.
#include "platform/engine.h"

namespace Lumora::UI {

class AutoDisable : public platform::ComponentOf<AutoDisable> {
 public:
  float time = 1;        // seconds from becoming active
  bool destroy = false;  // destroy the object instead of deactivating it

 protected:
  void OnEnable() override;

 private:
  platform::Routine DisableLater();
  platform::RoutineRef waiting_;
};

}  // namespace Lumora::UI
