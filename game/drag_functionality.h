#pragma once
// Lets a child pick an option up and drop it on a target. The press starts
// the drag (ignored while the game is paused), the option follows the
// pointer through the main camera at the front, and the release drops it:
// in mode B every drop is reported at once; otherwise a drop over a target
// glides onto it (when asked) and is then reported, and a drop elsewhere
// sends it home (when asked) or leaves it where it fell.
#include "game/handlers.h"
#include "platform/engine.h"
#include "platform/touch_area.h"

namespace Marblemoor {

class Option;

class DragFunctionality : public platform::ComponentOf<DragFunctionality>, public platform::TouchHandler {
 public:
  static constexpr float kFrontDepth = -5;
  static constexpr float kPlantDepth = -2;

  platform::Ref<Option> option;
  platform::Vec3 home{};
  platform::Ref<platform::Object> target;
  bool returnHome = false;
  bool lerpToTarget = false;
  bool onTarget = false;
  bool dragging = false;
  platform::Vec3 inputPosition{};
  float ejectTime = 0.5f;
  float plantTime = 0.2f;
  int32_t placement = -1;
  Handlers<Option&> gameCallback;
  bool typeB = false;

  void SetDFProperties(Option* parent, platform::Object* target, bool returnHome, bool lerpToTarget, bool typeB);
  // Drops the option as if the child let go.
  void Release();
  void ReturnHome();
  void MoveToFront();
  void MoveToBack();

  void OnTouchPress() override;
  void OnTouchRelease() override;
  void OnOverlapEnter(const platform::Contact& other) override;
  void OnOverlapExit(const platform::Contact& other) override;
  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void Update() override;

 private:
  platform::Routine PlantThenReport(platform::Vec3 destination);
  void Report();
  void SetDragParameter(bool on);

  int overlaps_ = 0;  // targets the option lies over now
};

}  // namespace Marblemoor
