#include "games/collection/monster_rig.h"

#include "game/effects_on_click.h"
#include "game/option_template.h"
#include "platform/image.h"
#include "platform/touch_area.h"

namespace Marblemoor {

using namespace platform;

std::shared_ptr<const AnimatorController> MonsterAnimatorController() {
  static std::shared_ptr<const AnimatorController> controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "MonsterController";
    c->parameters = {{"eat", AnimParamType::Trigger}};
    auto idle = std::make_shared<AnimClip>();
    idle->name = "breathe";
    idle->length = 3;
    idle->loop = true;
    idle->sampleRate = 10;
    idle->tracks = {{"body", AnimProperty::ScaleY, {{0, 1}, {1.5f, 1.03f}, {3, 1}}}};
    auto eat = std::make_shared<AnimClip>();
    eat->name = "eat";
    eat->length = 0.8f;
    eat->tracks = {{"body", AnimProperty::Scale, {{0, 1}, {0.15f, 1.14f}, {0.35f, 0.94f}, {0.55f, 1.06f}, {0.8f, 1}}},
                   {"body/neutral", AnimProperty::Active, {{0, 0}, {0.75f, 0}, {0.8f, 1}}},
                   {"body/happy", AnimProperty::Active, {{0, 1}, {0.75f, 1}, {0.8f, 0}}}};
    AnimLayer base;
    base.states = {{"Idle", idle}, {"Eat", eat}};
    using M = AnimCondition::Mode;
    base.transitions = {{"", "Eat", {{"eat", M::If}}}, {"Eat", "Idle", {}, true, 1}};
    c->layers.push_back(base);
    return c;
  }();
  return controller;
}

namespace {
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
  replayObj->SetLocalPosition({1.3f, -0.62f, -0.15f});
  replayObj->SetActive(false);
  auto* replay = replayObj->AddComponent<SpriteRenderer>();
  replay->sprite = LoadSpriteResource("Interface/speaker", 96);
  replay->size = {0.8f, 0.8f};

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

MonsterRig BuildMonster(Scene& scene, Vec3 at, float size) {
  Engine& e = *Engine::Current();
  MonsterRig rig;
  rig.root = e.CreateObjectIn(scene, "monster");
  rig.root->SetTag("Monster");
  rig.root->SetPosition(at);
  Object* body = e.CreateObject("body", rig.root);
  // Pivot at the feet, so a breath and a chomp grow upwards.
  body->SetLocalPosition({0, -size / 2, 0});
  for (const char* face : {"neutral", "happy"}) {
    Object* f = e.CreateObject(face, body);
    f->SetLocalPosition({0, size / 2, 0});
    auto* sprite = f->AddComponent<SpriteRenderer>();
    sprite->size = {size, size};
    (std::string(face) == "neutral" ? rig.neutral : rig.happy) = sprite;
  }
  rig.happy->object().SetActive(false);
  auto* area = rig.root->AddComponent<TouchArea2D>();
  area->size = {size * 0.7f, size * 0.8f};
  area->isTrigger = true;
  rig.animator = rig.root->AddComponent<Animator>();
  rig.animator->SetController(MonsterAnimatorController());
  rig.answer = BuildSpeechBubble(e, rig.root, {-0.4f, size / 2 + 1.45f, -0.5f});
  return rig;
}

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
