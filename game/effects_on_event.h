#pragma once
// Effects fired when an event is raised on the event bus while the object
// is active: objects made from templates, objects shown or hidden, and a
// parameter set on animation state machines.
#include <string>
#include <vector>

#include "game/anim_parameter.h"
#include "platform/engine.h"

namespace Marblemoor {

class EffectsOnEvent : public platform::ComponentOf<EffectsOnEvent>, public AnimParameterSetting {
 public:
  std::string eventName;
  std::vector<platform::Ref<platform::Object>> objectsToInstantiate;  // templates
  platform::Ref<platform::Object> instanceParent;
  platform::Vec3 instancePosition{};
  std::vector<platform::Ref<platform::Object>> objectsToEnable;
  bool targetObjectState = true;
  std::vector<platform::Ref<platform::Animator>> animatorsToTrigger;

  void Fire();
  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string listeningTo_;
};

}  // namespace Marblemoor
