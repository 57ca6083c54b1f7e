/*
 * Builds a hidden speech-bubble marker in code and later fits its contents to the panel. The root
 * carries the marker, touch area, click handler and animator, while the visible parts hang under a
 * child that the animations move. The order is BuildAnswerBubble, then Answer::SetItem to switch
 * parts on, then ArrangeBubble, which lays out whatever is active.
 */
#include "game/answer_bubble.h"

#include <algorithm>

#include "game/answer.h"
#include "game/effects_on_click.h"
#include "game/option_template.h"
#include "platform/image.h"
#include "platform/renderer2d.h"
#include "platform/touch_area.h"

namespace Marblemoor {

using namespace platform;

namespace {
const Color kBubble = Color::Rgb(255, 255, 255, 0.97f);
const Color kBubbleEdge = Color::Rgb(120, 100, 140);

ShapeRenderer* AddShape(Object* o, ShapeRenderer::Shape shape, Vec2 size, float radius) {
  auto* r = o->AddComponent<ShapeRenderer>();
  r->shape = shape;
  r->size = size;
  r->cornerRadius = radius;
  r->color = kBubble;
  r->outline = kBubbleEdge;
  r->outlineWidth = 0.08f;
  return r;
}
}  // namespace

// Needs a running engine, since the current one is dereferenced at once.
Answer* BuildAnswerBubble(Scene& scene, const std::string& name, const AnswerBubbleLook& look) {
  Engine& e = *Engine::Current();
  Object* root = e.CreateObjectIn(scene, name);
  root->SetPosition(look.position);
  auto* marker = root->AddComponent<Answer>();
  // The bubble is the root itself, so the last step of SetItem activates the whole marker.
  marker->bubble = root->SelfRef();

  // "object" is what the option animations move, so the bubble bobs and
  // pops like the options do.
  Object* body = e.CreateObject("object", root);
  // A tailX of 0 means no tail; its sign picks the side. For tailX 0.4 and height 2, the tail sits
  // at (0.4, -1.22) and the smaller dot at (0.6, -1.65), further out and down.
  if (look.tailX != 0) {
    Object* tail = e.CreateObject("tail", body);
    tail->SetLocalPosition({look.tailX, -look.size.y / 2 - 0.22f, 0.02f});
    AddShape(tail, ShapeRenderer::Shape::Ellipse, {0.55f, 0.55f}, 0);
    Object* dot = e.CreateObject("tailDot", body);
    dot->SetLocalPosition({look.tailX * 1.5f, -look.size.y / 2 - 0.65f, 0.02f});
    AddShape(dot, ShapeRenderer::Shape::Ellipse, {0.3f, 0.3f}, 0);
  }
  Object* panel = e.CreateObject("panel", body);
  AddShape(panel, ShapeRenderer::Shape::Rect, look.size, std::min(look.size.x, look.size.y) * 0.35f);

  // Contents fit a square of 80% of the shorter side: a 4 by 2 panel gives 1.6.
  const float inner = std::min(look.size.x, look.size.y) * 0.8f;
  Object* pictureObj = e.CreateObject("image", body);
  pictureObj->SetLocalPosition({0, 0, -0.1f});
  pictureObj->SetActive(false);
  auto* picture = pictureObj->AddComponent<SpriteRenderer>();
  picture->size = {inner, inner};
  marker->image = MakeRef(picture);

  Object* textObj = e.CreateObject("text", body);
  textObj->SetLocalPosition({0, 0, -0.2f});
  textObj->SetActive(false);
  auto* text = textObj->AddComponent<TextMesh>();
  text->fontSize = look.fontSize;
  text->color = Color::Rgb(51, 40, 74);
  marker->textMesh = MakeRef(text);

  Object* iconObj = e.CreateObject("audioIcon", body);
  iconObj->SetLocalPosition({0, 0, -0.1f});
  iconObj->SetActive(false);
  auto* icon = iconObj->AddComponent<SpriteRenderer>();
  // The pixel size follows the panel: an inner side of 1.6 asks for 144 pixels.
  icon->sprite = LoadSpriteResource("Interface/speaker", static_cast<int>(inner * 90));
  icon->size = {inner * 0.85f, inner * 0.85f};
  marker->audioIcon = iconObj->SelfRef();

  auto* area = root->AddComponent<TouchArea2D>();
  area->size = look.size;
  auto* click = root->AddComponent<EffectsOnClick>();
  marker->onClick = MakeRef(click);
  auto* anim = root->AddComponent<Animator>();
  anim->SetController(OptionAnimatorController());
  marker->anim = MakeRef(anim);
  root->SetActive(false);
  return marker;
}

// Reads each part's own active flag, so call it after SetItem. It can be called again when the
// content changes.
void ArrangeBubble(Answer& marker, const AnswerBubbleLook& look) {
  SpriteRenderer* picture = marker.image.get();
  TextMesh* text = marker.textMesh.get();
  const bool showsPicture = picture && picture->object().activeSelf();
  const bool showsWord = text && text->object().activeSelf();
  const float inner = std::min(look.size.x, look.size.y) * 0.8f;
  if (showsPicture) {
    // With a word below, the picture moves up and shrinks: on a 4 by 2 panel it goes to y 0.28
    // with side 1.12, and the word to y -0.64.
    picture->object().SetLocalPosition({0, showsWord ? look.size.y * 0.14f : 0, -0.1f});
    const float side = showsWord ? inner * 0.7f : inner;
    picture->size = {side, side};
  }
  if (!showsWord) return;
  // Drops the scale left by an earlier word-only layout, which the picture case below would
  // otherwise keep.
  text->object().SetLocalScale({1, 1, 1});
  if (showsPicture) {
    text->object().SetLocalPosition({0, -look.size.y * 0.32f, -0.2f});
    return;
  }
  text->object().SetLocalPosition({0, 0, -0.2f});
  const float width = text->LaidOutSize().x;
  // A lone word fills up to 85% of the width, growing at most 1.5 times. On a panel 4 wide, a word
  // 2 wide is capped at 1.5 and one 6.8 wide shrinks to 0.5. Zero width skips the division.
  float grow = width > 0 ? std::min(1.5f, 0.85f * look.size.x / width) : 1.5f;
  text->object().SetLocalScale({grow, grow, 1});
}

}  // namespace Marblemoor
