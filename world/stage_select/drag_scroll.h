#pragma once
// Dragging a finger across a view scrolls its content; a press that moved
// further than a small distance no longer taps the button under it.
#include <functional>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace Marblemoor {

class DragScroll : public platform::ComponentOf<DragScroll> {
 public:
  platform::Ref<platform::RectTransform> content;
  bool horizontal = true, vertical = true;
  float slop = 24;  // canvas units before a press becomes a drag
  std::function<void()> afterMove;  // keeps the content in bounds

  bool dragging() const { return dragging_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Pointer(const platform::InputEvent& e);
  int listener_ = 0;
  bool down_ = false, dragging_ = false;
  platform::Vec2 start_{}, contentStart_{};
};

}  // namespace Marblemoor
