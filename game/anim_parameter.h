#pragma once
// A parameter that a tap or an event sets on an animation state machine,
// chosen in the scene by name and kind.
#include <string>

#include "platform/animator.h"

namespace Marblemoor {

struct AnimParameterSetting {
  std::string parameterName;
  platform::AnimParamType parameterType = platform::AnimParamType::Trigger;
  bool boolParameter = false;
  float floatParameter = 0;
  int32_t intParameter = 0;

  // float, integer and boolean set their value; a trigger fires.
  void ApplyTo(platform::Animator& animator) const {
    switch (parameterType) {
      case platform::AnimParamType::Float: animator.SetFloat(parameterName, floatParameter); break;
      case platform::AnimParamType::Int: animator.SetInt(parameterName, intParameter); break;
      case platform::AnimParamType::Bool: animator.SetBool(parameterName, boolParameter); break;
      case platform::AnimParamType::Trigger: animator.SetTrigger(parameterName); break;
    }
  }
};

}  // namespace Marblemoor
