/*
 * Builds screen objects in code. The Make functions create an object and set its layout, while
 * AddPanel and AddText put one graphic on an object the caller already has; the two picture
 * functions do both. MakeButton stacks these pieces into lip, face and label. The returned raw
 * pointers serve for further setup.
 */
#include "shell/widgets.h"

#include "platform/image.h"

namespace Lumora::UI {

using namespace platform;

Object* MakeCanvas(Scene& scene, const std::string& name, int sortOrder) {
  Engine& e = *Engine::Current();
  Object* o = e.CreateObjectIn(scene, name);
  o->AddComponent<RectTransform>()->Stretch();
  o->AddComponent<Canvas>()->sortOrder = sortOrder;
  return o;
}

Object* MakeBox(Object* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
  Object* o = CreateUIObject(parent->engine(), name, parent);
  RectTransform::Of(*o)->Place(anchor, position, size);
  return o;
}

Object* MakeFill(Object* parent, const std::string& name) {
  Object* o = CreateUIObject(parent->engine(), name, parent);
  RectTransform::Of(*o)->Stretch();
  return o;
}

Object* AddArtLayer(Object* parent, const std::string& name, const std::string& picture) {
  // The picture is loaded before the child is made, so the early return leaves no empty object
  // behind.
  auto sprite = LoadSpriteResource(picture, static_cast<int>(kCanvasWidth));
  if (!sprite) return nullptr;
  Object* o = MakeFill(parent, name);
  auto* image = o->AddComponent<Image>();
  image->sprite = sprite;
  image->preserveAspect = false;
  image->raycastTarget = false;
  return o;
}

Image* AddPicture(Object* parent, const std::string& name, const std::string& picture, Vec2 anchor, Vec2 position,
                  Vec2 size, int side) {
  Object* o = MakeBox(parent, name, anchor, position, size);
  auto* image = o->AddComponent<Image>();
  // The object and its Image are made whether or not a sprite results, unlike in AddArtLayer.
  image->sprite = picture.empty() ? nullptr : LoadSpriteResource(picture, side);
  image->raycastTarget = false;
  return image;
}

Panel* AddPanel(Object* o, Color color, float radius) {
  auto* p = o->AddComponent<Panel>();
  p->color = color;
  p->cornerRadius = radius;
  return p;
}

Text* AddText(Object* o, const std::string& text, float size, Color color, TextAlign align) {
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->align = align;
  return t;
}

Button* MakeButton(Object* parent, const std::string& name, const std::string& label, Vec2 anchor, Vec2 position,
                   Vec2 size, Color color, float fontSize) {
  Object* o = MakeBox(parent, name, anchor, position, size);
  // A darker lip under the face makes the button look pressable.
  Object* lip = MakeBox(o, name + "Shadow", {0.5f, 0.5f}, {0, -10}, size);
  // Dividing by 2.6 ties the rounding to the height: a button 130 high gets corners of 50. The
  // face uses the same value, so the two outlines match.
  AddPanel(lip, color.Scaled(0.72f), size.y / 2.6f)->raycastTarget = false;
  Object* faceObj = MakeFill(o, name + "Face");
  auto* face = AddPanel(faceObj, color, size.y / 2.6f);
  face->outlineWidth = 6;
  face->outline = Palette::White.WithAlpha(0.9f);
  Object* text = MakeFill(o, name + "Label");
  AddText(text, label, fontSize, Palette::White);
  // The Button sits on the outer object, which carries the plain name, so a search by name finds
  // it and not the face.
  return o->AddComponent<Button>();
}

}  // namespace Lumora::UI
