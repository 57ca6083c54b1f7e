/*
 * Builds the monster and the speech bubble above it as a tree of objects made in code.
 * BuildMonster creates the root, hangs the rig and the bubble under it and returns pointers to the
 * pieces. The bubble's Answer holds references to the parts that change from item to item.
 * ArrangeMarker works on that Answer later, once an item has been set, because it decides from
 * which parts are switched on.
 */
#include "games/collection/monster_rig.h"

#include "audio/characters/monster_rig.h"

#include "game/effects_on_click.h"
#include "game/option_template.h"
#include "platform/image.h"
#include "platform/touch_area.h"

namespace Marblemoor {

using namespace platform;

namespace {
// Child names matter here: ArrangeMarker finds the replay icon by the path "object/replay" below
// the bubble. Depth runs towards the viewer as z falls: puffs at 0.05, panel at 0, contents at
// -0.1, replay icon at -0.15.
Answer* BuildSpeechBubble(Engine& e, Object* parent, Vec3 at) {
  Object* marker = e.CreateObject("monsterAnswer", parent);
  marker->SetLocalPosition(at);
  auto* answer = marker->AddComponent<Answer>();
  Object* bubble = e.CreateObject("speechBubble", marker);
  Object* body = e.CreateObject("object", bubble);
  // Two small puffs lead from the bubble down to the monster.
  for (auto [name, x, y, d] : {std::tuple{"puff0", 0.55f, -1.35f, 0.5f}, std::tuple{"puff1", 0.85f, -1.8f, 0.3f}}) {
    Object* puff = e.CreateObject(name, body);
    puff->SetLocalPosition({x, y, 0.05f});
    auto* shape = puff->AddComponent<ShapeRenderer>();
    shape->shape = ShapeRenderer::Shape::Ellipse;
    shape->size = {d, d};
    shape->color = Color::Rgb(255, 255, 255);
    shape->outline = Color::Rgb(120, 100, 140);
    shape->outlineWidth = 0.07f;
  }
  auto* panel = body->AddComponent<ShapeRenderer>();
  panel->size = {3.6f, 2.2f};
  panel->cornerRadius = 0.7f;
  panel->color = Color::Rgb(255, 255, 255);
  panel->outline = Color::Rgb(120, 100, 140);
  panel->outlineWidth = 0.08f;

  Object* textObj = e.CreateObject("text", body);
  textObj->SetLocalPosition({0, 0, -0.1f});
  auto* text = textObj->AddComponent<TextMesh>();
  text->fontSize = 1.3f;
  text->color = Color::Rgb(51, 40, 74);
  Object* pictureObj = e.CreateObject("image", body);
  pictureObj->SetLocalPosition({0, 0, -0.1f});
  auto* picture = pictureObj->AddComponent<SpriteRenderer>();
  picture->size = {1.7f, 1.7f};
  Object* iconObj = e.CreateObject("audioIcon", body);
  iconObj->SetLocalPosition({0, 0, -0.1f});
  auto* icon = iconObj->AddComponent<SpriteRenderer>();
  icon->sprite = LoadSpriteResource("Interface/speaker", 224);
  icon->size = {1.5f, 1.5f};
  // Always there when the item has a sound: a tap hears it again.
  Object* replayObj = e.CreateObject("replay", body);
  // Sits in the lower right corner, clear of a centred picture: the icon starts at x 1.3 - 0.4 =
  // 0.9, while the picture ends at 1.7 / 2 = 0.85.
  replayObj->SetLocalPosition({1.3f, -0.62f, -0.15f});
  replayObj->SetActive(false);
  auto* replay = replayObj->AddComponent<SpriteRenderer>();
  replay->sprite = LoadSpriteResource("Interface/speaker", 96);
  replay->size = {0.8f, 0.8f};

  // One touch area as large as the panel takes the taps for the whole bubble; the replay icon has
  // none of its own, so it is purely a sign.
  auto* area = bubble->AddComponent<TouchArea2D>();
  area->size = panel->size;
  auto* click = bubble->AddComponent<EffectsOnClick>();
  auto* anim = bubble->AddComponent<Animator>();
  anim->SetController(OptionAnimatorController());

  answer->bubble = bubble->SelfRef();
  answer->textMesh = MakeRef(text);
  answer->image = MakeRef(picture);
  answer->audioIcon = iconObj->SelfRef();
  answer->onClick = MakeRef(click);
  answer->anim = MakeRef(anim);
  return answer;
}
}  // namespace

// Needs a current engine, which is dereferenced unchecked. The bubble's height follows the
// monster's size: for size 4 its centre is at y 2 + 1.45 = 3.45 above the root and the panel's
// lower edge at 3.45 - 1.1 = 2.35.
MonsterRig BuildMonster(Scene& scene, Vec3 at, float size) {
  Engine& e = *Engine::Current();
  MonsterRig rig;
  rig.root = e.CreateObjectIn(scene, "monster");
  rig.root->SetTag("Monster");
  rig.root->SetPosition(at);
  rig.monster = BuildWorldMonster(e, {{0, 0, 0}, size, rig.root, "monsterRig"}, "");
  auto* area = rig.root->AddComponent<TouchArea2D>();
  area->size = {size * 0.7f, size * 0.8f};
  area->isTrigger = true;
  rig.animator = rig.monster->GetComponent<Animator>();
  rig.answer = BuildSpeechBubble(e, rig.root, {-0.4f, size / 2 + 1.45f, -0.5f});
  return rig;
}

// Call it again after each change of item, since nothing here follows later changes. The replay
// icon is shown when there is a clip to play and the large speaker is not already showing.
void ArrangeMarker(Answer& answer) {
  TextMesh* text = answer.textMesh.get();
  SpriteRenderer* picture = answer.image.get();
  const bool word = text && text->object().activeSelf();
  const bool pic = picture && picture->object().activeSelf();
  if (text) text->object().SetLocalPosition({word && pic ? 1.0f : 0.f, 0, -0.1f});
  if (picture) picture->object().SetLocalPosition({word && pic ? -1.0f : 0.f, 0, -0.1f});
  if (Object* bubble = answer.bubble.get())
    if (Object* replay = bubble->FindChild("object/replay")) {
      EffectsOnClick* click = answer.onClick.get();
      const bool speaker = answer.audioIcon && answer.audioIcon->activeSelf();
      replay->SetActive(click && click->audioClip && !speaker);
    }
}

}  // namespace Marblemoor
