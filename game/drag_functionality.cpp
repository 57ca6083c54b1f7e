#include "game/drag_functionality.h"

#include <algorithm>

#include "game/game_utils.h"
#include "game/option.h"
#include "platform/world2d.h"
#include "shell/animation_constants.h"

namespace Marblemoor {

using namespace platform;

void DragFunctionality::OnCloned(const CloneMap& map) {
  option = map.Remap(option);
  target = map.Remap(target);
  gameCallback.Clear();
  dragging = false;
  onTarget = false;
  targetsTouching_ = 0;
}

void DragFunctionality::SetDFProperties(Option* parent, Object* targetObject, bool home_, bool lerp, bool modeB) {
  option = MakeRef(parent);
  target = targetObject ? targetObject->SelfRef() : Ref<Object>();
  returnHome = home_;
  lerpToTarget = lerp;
  typeB = modeB;
  if (parent) home = parent->object().position();
}

void DragFunctionality::SetDragParameter(bool on) {
  if (Option* o = option.get())
    if (Animator* a = o->anim.get()) a->SetBool(std::string(Lumora::UI::AnimationConstants::drag), on);
}

void DragFunctionality::MoveToFront() {
  if (Option* o = option.get()) {
    Vec3 p = o->object().position();
    o->object().SetPosition({p.x, p.y, kFrontDepth});
  }
}

void DragFunctionality::MoveToBack() {
  if (Option* o = option.get()) {
    Vec3 p = o->object().position();
    o->object().SetPosition({p.x, p.y, home.z});
  }
}

void DragFunctionality::OnTouchPress() {
  if (GameUtils::gamePaused || !option) return;
  MoveToFront();
  dragging = true;
  onTarget = targetsTouching_ > 0;
  SetDragParameter(true);
}

void DragFunctionality::OnTouchRelease() {
  if (dragging) Release();
}

void DragFunctionality::Update() {
  if (!dragging) return;
  Option* o = option.get();
  World2D* world = World2D::Of(engine());
  if (!o || !world) return;
  Vec3 p = o->object().position();
  inputPosition = world->PointerWorld(p.z);
  o->object().SetPosition({inputPosition.x, inputPosition.y, p.z});
}

// Targets are counted: leaving one of two neighbouring targets (two gaps
// side by side) still leaves the option over the other.
void DragFunctionality::OnOverlapEnter(const Contact& other) {
  if (other.tag == "Option") return;
  ++targetsTouching_;
  onTarget = true;
}

void DragFunctionality::OnOverlapExit(const Contact& other) {
  if (other.tag == "Option") return;
  targetsTouching_ = std::max(0, targetsTouching_ - 1);
  onTarget = targetsTouching_ > 0;
}

void DragFunctionality::Report() {
  if (Option* o = option.get()) gameCallback(*o);
}

void DragFunctionality::Release() {
  dragging = false;
  if (typeB) {
    MoveToBack();
    Report();
    return;
  }
  if (onTarget) {
    onTarget = false;
    Object* t = target.get();
    if (lerpToTarget && t && option) {
      Vec3 tp = t->position();
      StartRoutine(PlantThenReport({tp.x, tp.y, kPlantDepth}));
      return;
    }
    Report();
    return;
  }
  if (returnHome) ReturnHome();
}

Routine DragFunctionality::PlantThenReport(Vec3 destination) {
  Option* o = option.get();
  if (!o) co_return;
  RoutineRef glide = o->LerpPosition(&o->object(), destination, plantTime);
  o->currLerp = glide;
  co_await glide;
  Report();
}

void DragFunctionality::ReturnHome() {
  placement = -1;
  if (Option* o = option.get()) o->currLerp = o->LerpPosition(&o->object(), home, ejectTime);
  SetDragParameter(false);
}

}  // namespace Marblemoor
