#include "game/drag_functionality.h"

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
  overlaps_ = 0;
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
  // A release clears onTarget even while the option still lies over the
  // target (so a game's own Release sends it home); a new drag starts from
  // what it overlaps now, so a tile can move from one slot to the next.
  onTarget = overlaps_ > 0;
  MoveToFront();
  dragging = true;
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

void DragFunctionality::OnOverlapEnter(const Contact& other) {
  if (other.tag == "Option") return;
  onTarget = true;
  ++overlaps_;
}

// Leaving one of two neighbouring targets (two gaps side by side) still
// leaves the option over the other.
void DragFunctionality::OnOverlapExit(const Contact& other) {
  if (other.tag == "Option") return;
  if (overlaps_ > 0) --overlaps_;
  onTarget = overlaps_ > 0;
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
