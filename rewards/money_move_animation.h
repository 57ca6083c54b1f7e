#pragma once
// The Marbles earned fly from the chest of the completion screen to the
// top bar's counter, shrinking as they go and trailing sparkles; the
// counter stops the sparkles when its count-up nears its end, and the chest
// goes a second later.
#include "platform/engine.h"
#include "platform/routine.h"

namespace Marblemoor {

class UiSparks;

class MoneyMoveAnimation : public platform::ComponentOf<MoneyMoveAnimation> {
 public:
  static inline platform::Ref<MoneyMoveAnimation> instance;

  platform::Ref<platform::Object> marbleAnimation;    // the flying Marbles, a canvas object
  platform::Ref<platform::Object> finalPosition;      // the counter; the top bar's Marble icon when unset
  platform::Ref<platform::Object> startingTransform;  // where the flight starts; where the Marbles stand when unset
  float timeMultiplier = 1;    // the flight takes 1 / timeMultiplier seconds
  float shrinkMultiplier = 3;  // the shrink to half size takes 1 / shrinkMultiplier seconds
  platform::Ref<UiSparks> marbleParticles;
  platform::Ref<platform::Object> chest;  // goes once the sparkles have stopped

  // Starts the flight: moves and shrinks the Marbles (see the .cpp).
  void FinalMove();
  // Stops the sparkles (when they play): the live ones finish, and the
  // chest goes one second later.
  void StopMarbleParticles();
  bool flying() const { return flying_; }

  // 3t² − 2t³ of t clamped to 0..1.
  static float SmoothStep(float t);

  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  platform::Object* Target() const;
  platform::Routine Move();
  platform::Routine Shrink();
  platform::Routine StopParticlesThenDisappear();

  bool flying_ = false;
};

}  // namespace Marblemoor
