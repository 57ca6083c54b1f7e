/*
 * Routes queued input to the world layer, buttons and input fields, and rebuilds the draw list on
 * each Draw. Painting and hit testing walk the same sorted canvases and trees in the same order,
 * so the last match in a hit test is the graphic painted on top. A click spans two events: the
 * press stores the button in pressed_, and the release clicks it only if it lands on that button
 * again. Keyboard events go to the field in focused_, which a press or Focus changes.
 */
#include "platform/ui_system.h"

#include <algorithm>

namespace platform {

namespace {
struct CanvasRoot {
  const Object* object;
  int order;
};

std::vector<CanvasRoot> Canvases(const Engine& e) {
  std::vector<CanvasRoot> out;
  for (size_t i = 0; i < e.loadedSceneCount(); ++i) {
    Scene* s = e.sceneAt(i);
    for (size_t r = 0; r < s->rootCount(); ++r) {
      Object* o = s->root(r);
      if (!o->activeSelf() || o->destroyed()) continue;
      if (auto* c = o->GetComponent<Canvas>()) out.push_back({o, c->sortOrder});
    }
  }
  // Stable, so canvases with equal sortOrder keep their scene and root order from frame to frame.
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.order < b.order; });
  return out;
}

// Visits the object before its children and overwrites best on each match, so later and deeper
// objects win. Children are tested even when the point is outside their parent, since they may
// extend beyond it.
void HitTree(const Object& o, Vec2 p, Object*& best) {
  if (!o.activeSelf() || o.destroyed()) return;
  const Object::UiParts& parts = UiPartsOf(o);
  if (RectTransform* rt = parts.rect)
    for (Graphic* g : parts.graphics)
      if (g->enabled() && !g->destroyed() && g->raycastTarget && rt->CanvasRect().Contains(p)) {
        best = const_cast<Object*>(&o);
        break;
      }
  for (size_t i = 0; i < o.childCount(); ++i) HitTree(*o.child(i), p, best);
}
}  // namespace

Object* UISystem::HitTest(Vec2 p) const {
  Object* best = nullptr;
  for (auto& c : Canvases(engine_)) HitTree(*c.object, p, best);
  return best;
}

namespace {
// A graphic wholly off the canvas, by more than its own size on every side
// (so that outlines and text running past the rectangle are still drawn),
// paints nothing: a long scrolled map need not list its far buttons.
bool FarOffCanvas(const Rect& r) {
  // A rectangle 100 wide is dropped once x is below -200 or above 2020, that is, with a gap of
  // more than 100 to the canvas.
  return r.x + 2 * r.w < 0 || r.x - r.w > kCanvasWidth || r.y + 2 * r.h < 0 || r.y - r.h > kCanvasHeight;
}
}  // namespace

void UISystem::PaintTree(const Object& o, DrawList& out, Object* pressed, const Rect& parent,
                         const Button* button) const {
  if (!o.activeSelf() || o.destroyed()) return;
  // The object's parts are looked up once, not cast for on every frame.
  const Object::UiParts& parts = UiPartsOf(o);
  // The nearest button replaces the inherited one, so its tint colours its label and icons too,
  // but not those of a button nested inside it.
  if (parts.button) button = parts.button;
  // Children of an object without a rectangle lie in the whole canvas.
  Rect r{0, 0, kCanvasWidth, kCanvasHeight};
  if (const RectTransform* rt = parts.rect) {
    r = rt->RectWithin(parent);
    if (const float m = rt->childrenInside; m >= 0 && FarOffCanvas({r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m}))
      return;  // every graphic below lies inside: each of them would be left out
    // Only this object's own graphics are skipped here; its children are still visited, as they
    // may lie on the canvas.
    if (!parts.graphics.empty() && !FarOffCanvas(r)) {
      Color tint{1, 1, 1, 1};
      if (button) {
        // The disabled tint takes precedence over the pressed one.
        if (!button->interactable) tint = {0.7f, 0.7f, 0.7f, 1};
        else if (&button->object() == pressed) tint = {0.85f, 0.85f, 0.85f, 1};
      }
      for (const Graphic* g : parts.graphics)
        if (g->enabled() && !g->destroyed()) g->Paint(out, r, tint);
    }
  }
  for (size_t i = 0; i < o.childCount(); ++i) PaintTree(*o.child(i), out, pressed, r, button);
}

void UISystem::Paint(DrawList& out) const {
  Object* pressed = pressed_ ? &pressed_->object() : nullptr;
  if (world_) world_->PaintWorld(out);
  const Rect whole{0, 0, kCanvasWidth, kCanvasHeight};
  for (auto& c : Canvases(engine_)) PaintTree(*c.object, out, pressed, whole, nullptr);
}

bool UISystem::KeyPressedThisFrame(const std::string& key) const {
  return std::find(keysThisFrame_.begin(), keysThisFrame_.end(), key) != keysThisFrame_.end();
}

int UISystem::AddPointerListener(std::function<void(const InputEvent&)> fn) {
  pointerListeners_.emplace_back(nextListener_, std::move(fn));
  return nextListener_++;
}

void UISystem::RemovePointerListener(int id) {
  std::erase_if(pointerListeners_, [id](const auto& l) { return l.first == id; });
}

// The old field is told it lost focus before the new one gains it, so two fields are not focused
// at once through here.
void UISystem::Focus(InputField* field) {
  if (focused_ && focused_.get() != field) focused_->Focus(false);
  focused_.reset();
  if (!field) return;
  field->Focus(true);
  focused_ = MakeRef(field);
}

void UISystem::Input() {
  // Both records cover one Input call: they hold until the next call clears them.
  pressedThisFrame_ = false;
  keysThisFrame_.clear();
  for (auto& ev : input_.Take()) {
    // Listeners run before the switch, so a CancelPress made by one during PointerUp still stops
    // that release from clicking. During PointerDown it has no such effect, as pressed_ is set
    // afterwards.
    if (ev.kind == InputEvent::Kind::PointerMove || ev.kind == InputEvent::Kind::PointerDown ||
        ev.kind == InputEvent::Kind::PointerUp) {
      auto listeners = pointerListeners_;  // a listener may remove itself
      for (auto& [id, fn] : listeners) fn(ev);
    }
    switch (ev.kind) {
      case InputEvent::Kind::PointerMove:
        pointer_ = ev.position;
        if (world_) world_->Pointer(ev, false);
        break;
      case InputEvent::Kind::PointerDown: {
        pointer_ = ev.position;
        pressedThisFrame_ = true;
        pressed_.reset();
        // With clicks off, the press is still recorded for this frame, but focus stays as it was
        // and the world layer is not told. The layer does get the matching release, so it must
        // accept one without a press.
        if (!clicksEnabled_) break;
        Object* hit = HitTest(ev.position);
        if (world_) world_->Pointer(ev, hit != nullptr);
        // The search goes up through the parents, so a press on a text inside the field focuses
        // the field. A press anywhere else takes the focus away.
        if (auto* field = hit ? hit->GetComponentInParent<InputField>() : nullptr) {
          if (focused_ && focused_.get() != field) focused_->Focus(false);
          field->Focus(true);
          focused_ = MakeRef(field);
        } else if (focused_) {
          focused_->Focus(false);
          focused_.reset();
        }
        if (auto* b = hit ? hit->GetComponentInParent<Button>() : nullptr)
          if (b->interactable && b->enabled()) pressed_ = MakeRef(b);
        break;
      }
      case InputEvent::Kind::PointerUp: {
        pointer_ = ev.position;
        if (world_) world_->Pointer(ev, false);
        Button* down = pressed_.get();
        // Cleared before the checks below, so the press ends with this release whether or not it
        // clicks.
        pressed_.reset();
        if (!down || !clicksEnabled_) break;
        Object* hit = HitTest(ev.position);
        Button* up = hit ? hit->GetComponentInParent<Button>() : nullptr;
        // The state is checked again because the button may have been disabled or hidden since the
        // press.
        if (up == down && down->interactable && down->enabled() && down->object().activeInHierarchy()) down->Click();
        break;
      }
      case InputEvent::Kind::Text:
        if (focused_) focused_->TypeText(ev.text);
        break;
      case InputEvent::Kind::KeyDown:
        // Recorded whether or not a field has focus, so KeyPressedThisFrame also reports keys
        // typed into a field.
        keysThisFrame_.push_back(ev.text);
        if (focused_ && ev.text == "Backspace") focused_->Backspace();
        break;
    }
  }
}

void UISystem::Draw() {
  // The list is rebuilt even without a presenter, so lastFrame stays current.
  frame_.cmds.clear();
  Paint(frame_);
  if (presenter_) presenter_->Present(frame_);
}

}  // namespace platform
