#pragma once
// Pointer routing to buttons and input fields, and painting of every
// canvas into the frame's draw list.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace platform {

// What lies beneath every canvas: painted first, and told about pointer
// events (overUi: a UI raycast target is under the pointer).
class WorldLayer {
 public:
  virtual ~WorldLayer() = default;
  virtual void PaintWorld(DrawList& out) const = 0;
  virtual void Pointer(const InputEvent& e, bool overUi) = 0;
};

class UISystem : public System {
 public:
  explicit UISystem(Engine& e) : engine_(e) {}
  InputQueue& input() { return input_; }
  const DrawList& lastFrame() const { return frame_; }
  void SetPresenter(Presenter* p) { presenter_ = p; }
  Presenter* presenter() const { return presenter_; }
  // While false, presses do not act as clicks (during screen loads).
  void SetTouchAsPointerClicks(bool on) { clicksEnabled_ = on; }
  bool touchAsPointerClicks() const { return clicksEnabled_; }
  bool pointerPressedThisFrame() const { return pressedThisFrame_; }
  bool KeyPressedThisFrame(const std::string& key) const;
  Vec2 pointerPosition() const { return pointer_; }
  // Gives the field the keyboard, as a press on it would; null takes it away.
  void Focus(InputField* field);

  void SetWorldLayer(WorldLayer* w) { world_ = w; }
  // Told about every pointer event just before the UI handles it (a drag
  // that scrolls a view). Returns an id for RemovePointerListener.
  int AddPointerListener(std::function<void(const InputEvent&)> fn);
  void RemovePointerListener(int id);
  // The press under way no longer clicks its button on release (it
  // became a drag).
  void CancelPress() { pressed_.reset(); }
  // The topmost raycast target under a canvas point, or null.
  Object* HitTest(Vec2 p) const;
  // Builds the draw list of the current state (also done every frame).
  void Paint(DrawList& out) const;

  void Input() override;
  void Draw() override;

 private:
  // Paints an object and its children; `parent` is the parent's canvas
  // rectangle and `button` the nearest button above, handed down so that
  // neither is looked up again for every object.
  void PaintTree(const Object& o, DrawList& out, Object* pressed, const Rect& parent, const Button* button) const;
  Engine& engine_;
  InputQueue input_;
  DrawList frame_;
  Presenter* presenter_ = nullptr;
  WorldLayer* world_ = nullptr;
  Ref<Button> pressed_;
  Ref<InputField> focused_;
  Vec2 pointer_{};
  bool clicksEnabled_ = true;
  bool pressedThisFrame_ = false;
  std::vector<std::string> keysThisFrame_;
  std::vector<std::pair<int, std::function<void(const InputEvent&)>>> pointerListeners_;
  int nextListener_ = 1;
};

}  // namespace platform
