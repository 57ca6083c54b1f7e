/*
 * Listens to the UI system's pointer events while enabled and moves the content with the finger. A
 * press is remembered on the way down, becomes a drag once past the slop, and ends on release or
 * disable.
 */
#include "world/stage_select/drag_scroll.h"

#include <cmath>

#include "platform/ui_system.h"

namespace Marblemoor {

using namespace platform;

void DragScroll::OnEnable() {
  if (auto* ui = engine().GetSystem<UISystem>())
    listener_ = ui->AddPointerListener([ref = MakeRef(this)](const InputEvent& e) {
      if (DragScroll* d = ref.get()) d->Pointer(e);
    });
}

void DragScroll::OnDisable() {
  if (auto* ui = engine().GetSystem<UISystem>(); ui && listener_) ui->RemovePointerListener(listener_);
  // Zero means no listener, so a second disable removes nothing.
  listener_ = 0;
  down_ = dragging_ = false;
}

void DragScroll::Pointer(const InputEvent& e) {
  if (!content) return;
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
      down_ = true;
      dragging_ = false;
      start_ = e.position;
      contentStart_ = content->anchoredPosition;
      break;
    case InputEvent::Kind::PointerMove:
    case InputEvent::Kind::PointerUp: {
      if (!down_) break;
      const float dx = e.position.x - start_.x, dy = e.position.y - start_.y;
      // Only movement along an enabled axis counts. Once dragging, coming back within the slop
      // does not undo it.
      if (!dragging_ && std::hypot(horizontal ? dx : 0.f, vertical ? dy : 0.f) > slop) dragging_ = true;
      if (dragging_) {
        if (auto* ui = engine().GetSystem<UISystem>()) ui->CancelPress();
        // Measured from where the press began, not from the last event, so corrections made by
        // afterMove do not add up.
        content->anchoredPosition = {contentStart_.x + (horizontal ? dx : 0.f),
                                     contentStart_.y + (vertical ? dy : 0.f)};
        if (afterMove) afterMove();
      }
      if (e.kind == InputEvent::Kind::PointerUp) down_ = dragging_ = false;
      break;
    }
    default: break;
  }
}

}  // namespace Marblemoor
