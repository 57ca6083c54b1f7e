#pragma once
// UI widgets on canvases of 1920 x 1080 units, laid out by rectangles with
// anchors (0,0 bottom-left to 1,1 top-right), a pivot, an anchored position
// and a size delta. Widgets paint in hierarchy order: later is on top.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/image.h"

namespace platform {

constexpr float kCanvasWidth = 1920;
constexpr float kCanvasHeight = 1080;

class RectTransform : public ComponentOf<RectTransform> {
 public:
  enum class Edge { Left, Right, Top, Bottom };
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};
  // A promise that every descendant's rectangle stays inside this one grown
  // by this many canvas units on each side (negative: no promise). The
  // painter then leaves the whole subtree unvisited while the grown
  // rectangle lies far off the canvas, as it leaves out a single graphic.
  float childrenInside = -1;

  // Rectangle in canvas units, computed through the parents' rectangles.
  Rect CanvasRect() const;
  // The rectangle this transform takes inside a parent's canvas rectangle.
  Rect RectWithin(const Rect& parent) const;
  // Corners (bottom-left, top-left, top-right, bottom-right) in canvas units.
  std::vector<Vec2> CanvasCorners() const;
  void SetInsetAndSize(Edge edge, float inset, float size);
  // Fills the parent.
  void Stretch(float inset = 0);
  void Place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
  }
  // The object's first rectangle (what GetComponent finds), through the
  // object's cached UI parts.
  static RectTransform* Of(const Object& o);
};

// Root of a UI tree. Higher sortOrder paints on top.
class Canvas : public ComponentOf<Canvas> {
 public:
  int sortOrder = 0;
  Vec2 referenceResolution{kCanvasWidth, kCanvasHeight};
};

class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;
  virtual void Paint(DrawList& out, const Rect& r, Color tint) const = 0;
};

// A filled rectangle, with rounded corners and an outline when asked.
class Panel : public ComponentOf<Panel, Graphic> {
 public:
  float cornerRadius = 0;
  float outlineWidth = 0;
  Color outline{0, 0, 0, 0};
  void Paint(DrawList& out, const Rect& r, Color tint) const override;
};

class Image : public ComponentOf<Image, Graphic> {
 public:
  enum class FillMethod { Horizontal, Vertical };
  std::shared_ptr<const Sprite> sprite;
  float fillAmount = 1;  // 0..1, from the left (or bottom)
  FillMethod fillMethod = FillMethod::Horizontal;
  bool preserveAspect = true;
  void Paint(DrawList& out, const Rect& r, Color tint) const override;
};

class Text : public ComponentOf<Text, Graphic> {
 public:
  Text() { color = {0.2f, 0.2f, 0.25f, 1}; raycastTarget = false; }
  std::string text;
  float fontSize = 48;
  TextAlign align = TextAlign::Center;
  std::string font = "Fonts/Andika/AndikaNewBasicRegular";
  void Paint(DrawList& out, const Rect& r, Color tint) const override;
};

// A glyph from the built-in icon set, drawn from shapes: "INFO", "ERROR",
// "WARNING". An unknown name draws nothing.
class VectorIcon : public ComponentOf<VectorIcon, Graphic> {
 public:
  VectorIcon() { raycastTarget = false; }
  std::string glyph = "INFO";
  void Paint(DrawList& out, const Rect& r, Color tint) const override;
};

class Button : public ComponentOf<Button> {
 public:
  bool interactable = true;
  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  // Runs the listeners in order, synchronously (a press of the button).
  void Click();
  // The text label among the button's children, if any.
  Text* Label() const;

 private:
  std::vector<std::function<void()>> listeners_;
};

class InputField : public ComponentOf<InputField> {
 public:
  std::string text;
  size_t characterLimit = 0;  // 0: none
  bool multiLine = false;
  bool digitsOnly = false;  // typing takes 0-9 only (numeric answers, codes)
  bool focused() const { return focused_; }
  void SetText(std::string t);
  void AddValueChanged(std::function<void(const std::string&)> fn) { changed_.push_back(std::move(fn)); }
  void Focus(bool on) { focused_ = on; }
  void TypeText(const std::string& t);
  void Backspace();

 private:
  void Changed();
  std::vector<std::function<void(const std::string&)>> changed_;
  bool focused_ = false;
};

// Creates a UI object with a rectangle under parent.
Object* CreateUIObject(Engine& e, const std::string& name, Object* parent);

// The object's UI parts, found again only after its components changed:
// its first rectangle and first button (as GetComponent would find them)
// and its graphics in component order.
const Object::UiParts& UiPartsOf(const Object& o);

}  // namespace platform
