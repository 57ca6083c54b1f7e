#pragma once
// Two state hooks that move a character while an animation state runs:
// drifting in a direction at a speed shaped by a curve, and settling onto
// the ground height.
#include <map>
#include <string>
#include <vector>

#include "platform/animator.h"

namespace Marblemoor {

// A function of time given by keys, linear between them and held outside;
// no keys: 1.
struct Curve {
  std::vector<platform::AnimKey> keys;
  float Evaluate(float t) const;
};

class TranslateOnMove : public platform::StateHook {
 public:
  bool randomDirection = false;
  platform::Vec3 direction{1, 0, 0};
  bool useParameter = true;
  std::string speedParameter;
  float speed = 1;
  Curve curve;
  void OnStateEnter(platform::Animator&, const platform::StateInfo&, int) override;
  void OnStateMove(platform::Animator&, const platform::StateInfo&, int) override;
  void OnStateExit(platform::Animator&, const platform::StateInfo&, int) override;

 private:
  struct Run {
    platform::Vec3 direction;
    float speed;
    double startTime;
  };
  std::map<const platform::Animator*, Run> runs_;  // per animator sharing this state
};

class MatchYPlane : public platform::StateHook {
 public:
  Curve movement;  // 0..1 of the state to 0..1 of the way down
  float groundHeight = 0;
  void OnStateEnter(platform::Animator&, const platform::StateInfo&, int) override;
  void OnStateMove(platform::Animator&, const platform::StateInfo&, int) override;
  void OnStateExit(platform::Animator&, const platform::StateInfo&, int) override;

 private:
  struct Run {
    float startHeight;
    double startTime;
  };
  std::map<const platform::Animator*, Run> runs_;
};

}  // namespace Marblemoor
