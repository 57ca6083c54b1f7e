#pragma once
// Pointer and keyboard input, in canvas units (origin bottom-left, y up).
// Backends and scripted tests push events; the UI system consumes them at
// the start of each frame.
#include <string>
#include <vector>

#include "platform/math.h"

namespace platform {

struct InputEvent {
  enum class Kind { PointerDown, PointerUp, PointerMove, Text, KeyDown } kind;
  Vec2 position{};
  std::string text;  // typed text, or a key name ("Backspace", "Return", "Escape", "k")
};

class InputQueue {
 public:
  void Push(InputEvent e) { events_.push_back(std::move(e)); }
  std::vector<InputEvent> Take() {
    std::vector<InputEvent> out;
    out.swap(events_);
    return out;
  }
  bool Empty() const { return events_.empty(); }

 private:
  std::vector<InputEvent> events_;
};

}  // namespace platform
