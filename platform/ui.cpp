/*
 * Computes widget rectangles from anchors, turns widgets into draw commands and applies edits to
 * input fields. A rectangle is not stored: CanvasRect works it out through the parents, while a
 * painter walking down the tree can pass each parent's rectangle to RectWithin. The Paint methods
 * append to the list in order, so what is pushed later lies on top. Typing and backspacing both
 * end in SetText, the one place that applies the limit and notifies listeners.
 */
#include "platform/ui.h"

#include <algorithm>

namespace platform {

// Returns the object's own cache, refilled in place when the components version differs. The
// reference and its raw pointers should not be kept across component changes.
const Object::UiParts& UiPartsOf(const Object& o) {
  Object::UiParts& parts = o.uiParts();
  if (parts.version == o.componentsVersion()) return parts;
  parts.rect = nullptr;
  parts.button = nullptr;
  parts.graphics.clear();
  for (const auto& c : o.components()) {
    if (c->destroyed()) continue;
    Component* raw = c.get();
    if (!parts.rect) parts.rect = dynamic_cast<RectTransform*>(raw);
    if (!parts.button) parts.button = dynamic_cast<Button*>(raw);
    if (auto* g = dynamic_cast<Graphic*>(raw)) parts.graphics.push_back(g);
  }
  parts.version = o.componentsVersion();
  return parts;
}

RectTransform* RectTransform::Of(const Object& o) { return UiPartsOf(o).rect; }

// Recurses up to the root. A parent without a rectangle counts as the whole canvas, even if an
// object further up has one.
Rect RectTransform::CanvasRect() const {
  Rect p{0, 0, kCanvasWidth, kCanvasHeight};
  if (Object* parent = object().parent())
    if (auto* pr = RectTransform::Of(*parent)) p = pr->CanvasRect();
  return RectWithin(p);
}

// Scale acts about the pivot and only on this object's own size. With the default fields in a 1920
// x 1080 parent the reference point is (960, 540), giving {910, 490, 100, 100}; at scale 2 it is
// {860, 440, 200, 200}. A child's sizeDelta and anchoredPosition are not multiplied by its
// parent's scale.
Rect RectTransform::RectWithin(const Rect& p) const {
  float minX = p.x + anchorMin.x * p.w, maxX = p.x + anchorMax.x * p.w;
  float minY = p.y + anchorMin.y * p.h, maxY = p.y + anchorMax.y * p.h;
  float w = (maxX - minX) + sizeDelta.x;
  float h = (maxY - minY) + sizeDelta.y;
  float refX = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
  float refY = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
  Vec3 s = object().localScale();
  w *= s.x;
  h *= s.y;
  return {refX - pivot.x * w, refY - pivot.y * h, w, h};
}

std::vector<Vec2> RectTransform::CanvasCorners() const {
  Rect r = CanvasRect();
  return {{r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}};
}

// Pins one axis to an edge and leaves the other alone. For Right with inset 20, size 100 and pivot
// 0.5, the position is -70: in a parent 1920 wide the box spans 1800 to 1900 at scale 1.
void RectTransform::SetInsetAndSize(Edge edge, float inset, float size) {
  switch (edge) {
    case Edge::Left:
      anchorMin.x = anchorMax.x = 0;
      anchoredPosition.x = inset + size * pivot.x;
      sizeDelta.x = size;
      break;
    case Edge::Right:
      anchorMin.x = anchorMax.x = 1;
      anchoredPosition.x = -(inset + size * (1 - pivot.x));
      sizeDelta.x = size;
      break;
    case Edge::Top:
      anchorMin.y = anchorMax.y = 1;
      anchoredPosition.y = -(inset + size * (1 - pivot.y));
      sizeDelta.y = size;
      break;
    case Edge::Bottom:
      anchorMin.y = anchorMax.y = 0;
      anchoredPosition.y = inset + size * pivot.y;
      sizeDelta.y = size;
      break;
  }
}

// The 2 * inset comes off the sides in proportion to the pivot: evenly at 0.5, but wholly from the
// right when pivot.x is 0.
void RectTransform::Stretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {-2 * inset, -2 * inset};
}

namespace {
Color Tinted(Color c, Color t) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a}; }
}  // namespace

void Panel::Paint(DrawList& out, const Rect& r, Color tint) const {
  DrawCmd c;
  c.kind = DrawCmd::Kind::Rect;
  c.dst = r;
  c.color = Tinted(color, tint);
  c.radius = cornerRadius;
  c.outlineWidth = outlineWidth;
  c.outline = Tinted(outline, tint);
  c.object = object().name();
  out.cmds.push_back(std::move(c));
}

void Image::Paint(DrawList& out, const Rect& r, Color tint) const {
  float fill = std::clamp(fillAmount, 0.f, 1.f);
  if (fill <= 0) return;
  DrawCmd c;
  c.object = object().name();
  c.color = Tinted(color, tint);
  Rect dst = r;
  if (sprite && preserveAspect && sprite->rect.w > 0 && sprite->rect.h > 0) {
    // Shrinks the longer side and centres the result: a square sprite in a 200 x 100 rectangle
    // becomes 100 x 100, moved right by 50. This comes before the fill, so the fraction applies to
    // the fitted picture.
    float aspect = sprite->rect.w / sprite->rect.h;
    if (dst.w / dst.h > aspect) {
      float w = dst.h * aspect;
      dst.x += (dst.w - w) / 2;
      dst.w = w;
    } else {
      float h = dst.w / aspect;
      dst.y += (dst.h - h) / 2;
      dst.h = h;
    }
  }
  // The rectangle and the uv are cut by the same fraction, so a partial fill crops the sprite
  // instead of squashing it. A vertical fill of 0.25 shows the bottom quarter, uv.y 0.75 to 1.
  Rect uv{0, 0, 1, 1};
  if (fillMethod == FillMethod::Horizontal) {
    dst.w *= fill;
    uv.w = fill;
  } else {
    dst.h *= fill;
    uv.y = 1 - fill;  // uv rows run top to bottom
    uv.h = fill;
  }
  c.dst = dst;
  c.uv = uv;
  if (sprite) {
    c.kind = DrawCmd::Kind::Sprite;
    c.sprite = sprite;
  } else {
    c.kind = DrawCmd::Kind::Rect;
  }
  out.cmds.push_back(std::move(c));
}

void Text::Paint(DrawList& out, const Rect& r, Color tint) const {
  if (text.empty()) return;
  DrawCmd c;
  c.kind = DrawCmd::Kind::Text;
  c.dst = r;
  c.color = Tinted(color, tint);
  c.text = text;
  c.fontSize = fontSize;
  c.align = align;
  c.font = font;
  c.object = object().name();
  out.cmds.push_back(std::move(c));
}

void VectorIcon::Paint(DrawList& out, const Rect& r, Color tint) const {
  Color fill;
  std::string mark;
  if (glyph == "INFO") {
    fill = Color::Rgb(60, 130, 220);
    mark = "i";
  } else if (glyph == "ERROR") {
    fill = Color::Rgb(220, 70, 60);
    mark = "!";
  } else if (glyph == "WARNING") {
    fill = Color::Rgb(245, 170, 30);
    mark = "!";
  } else {
    return;
  }
  float side = std::min(r.w, r.h);
  Rect circle{r.x + (r.w - side) / 2, r.y + (r.h - side) / 2, side, side};
  DrawCmd c;
  c.kind = DrawCmd::Kind::Rect;
  c.dst = circle;
  c.color = Tinted(fill, tint);
  // A radius of half the side turns the square into a circle.
  c.radius = side / 2;
  c.object = object().name();
  out.cmds.push_back(c);
  DrawCmd t;
  t.kind = DrawCmd::Kind::Text;
  t.dst = circle;
  t.color = Tinted(Color{1, 1, 1, 1}, tint);
  t.text = mark;
  t.fontSize = side * 0.7f;
  t.font = "Fonts/Andika/AndikaNewBasicBold";
  t.object = object().name();
  out.cmds.push_back(std::move(t));
}

// Does not check interactable or enabled; UISystem does that before it calls.
void Button::Click() {
  auto listeners = listeners_;  // a listener may change the list
  for (auto& fn : listeners) fn();
}

Text* Button::Label() const { return object().GetComponentInChildren<Text>(true); }

void InputField::SetText(std::string t) {
  if (characterLimit && t.size() > characterLimit) t.resize(characterLimit);
  // Compared after the cut, so typing into a full field notifies nobody: with limit 3, "abc" plus
  // "d" is "abc" again.
  if (t == text) return;
  text = std::move(t);
  Changed();
}

// Filters into a copy and sets it once, so a long paste gives at most one notification. With
// digitsOnly, newlines are dropped even in a multiline field.
void InputField::TypeText(const std::string& t) {
  std::string next = text;
  for (char ch : t) {
    if (ch == '\n' && !multiLine) continue;
    if (digitsOnly && (ch < '0' || ch > '9')) continue;
    next.push_back(ch);
  }
  SetText(next);
}

void InputField::Backspace() {
  if (text.empty()) return;
  std::string next = text;
  // Remove one UTF-8 character.
  size_t i = next.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(next[i]) & 0xC0) == 0x80) --i;
  // For "aé", three bytes, i steps back from 2 to 1 and "a" remains.
  next.erase(i);
  SetText(next);
}

void InputField::Changed() {
  // Iterates over a copy because a listener may add another. The text itself is not copied: if a
  // listener calls SetText, the listeners after it receive the newer text.
  auto fns = changed_;
  for (auto& fn : fns) fn(text);
}

Object* CreateUIObject(Engine& e, const std::string& name, Object* parent) {
  Object* o = e.CreateObject(name, parent);
  o->AddComponent<RectTransform>();
  return o;
}

}  // namespace platform
