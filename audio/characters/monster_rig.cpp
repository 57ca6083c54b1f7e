/*
 * Builds monsters that show one whole picture out of three and move by squashing, turning and
 * lifting the "rig" object. The controller holds the clips, and hooks on its states swap the face
 * and switch the particles by name. BuildWorldMonster makes the object tree while the root is
 * inactive, attaches controller and pictures, then switches the root on. The names must agree
 * throughout: clips refer to "rig", hooks to "face", "cheer" and "sulk", and SetMonsterPoses to
 * the pose objects under "rig".
 */
#include "audio/characters/monster_rig.h"

#include <algorithm>
#include <cctype>

#include "audio/characters/actor_parts.h"
#include "audio/characters/state_hooks.h"
#include "platform/particles.h"
#include "platform/renderer2d.h"

namespace Marblemoor {

using namespace platform;
using Mode = AnimCondition::Mode;

namespace {
// The monsters stand on this canvas row (of 512).
constexpr float kFeet = 458;

// The number indexes the shapes of "face", which BuildWorldMonster adds in kMonsterPoses order: 0
// neutral, 1 happy, 2 sad.
std::shared_ptr<StateHook> Face(int pose) {
  auto h = std::make_shared<SymbolSwap>();
  h->symbolName = "face";
  h->newShape = pose;
  return h;
}

std::shared_ptr<StateHook> Effect(const char* name, EffectTrigger::Effect onEnter, EffectTrigger::Effect onExit) {
  auto h = std::make_shared<EffectTrigger>();
  h->effectName = name;
  h->effectOnEnter = onEnter;
  h->effectOnExit = onExit;
  return h;
}

// The object is left inactive, so the effect stays off while the monster is being put together and
// when it first appears.
ParticleEffect* AddEffect(Object* root, const std::string& name, Vec3 at) {
  Object* o = root->engine().CreateObject(name, root);
  o->SetLocalPosition(at);
  o->SetActive(false);
  return o->AddComponent<ParticleEffect>();
}
}  // namespace

std::shared_ptr<const AnimatorController> MonsterController() {
  // Built on the first call and then shared by all callers, so nothing particular to one monster
  // can be kept in it.
  static const std::shared_ptr<const AnimatorController> controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Monster";
    c->parameters = {{"happy", AnimParamType::Trigger},
                     {"sad", AnimParamType::Trigger},
                     {"eat", AnimParamType::Trigger},
                     {"neutral", AnimParamType::Trigger}};
    using E = EffectTrigger::Effect;
    // The first and last keys are equal, so the loop joins without a jump; sway and sigh keep to
    // the same rule.
    auto breathe = rig::Clip("breathe", 3, true, {{"rig", AnimProperty::ScaleY, {{0, 1}, {1.5f, 1.03f}, {3, 1}}}});
    breathe->sampleRate = 10;
    auto sway = rig::Clip("sway", 2.4f, true,
                     {{"rig", AnimProperty::Rotation, {{0, 0}, {0.6f, 3}, {1.8f, -3}, {2.4f, 0}}},
                      {"rig", AnimProperty::ScaleY, {{0, 1}, {1.2f, 1.03f}, {2.4f, 1}}}});
    sway->sampleRate = 10;
    // Begins at the values the slump ends with (0.93, 1.03 and -2), so Sad runs into Sulking
    // without a jerk.
    auto sigh = rig::Clip("sigh", 3.2f, true,
                     {{"rig", AnimProperty::ScaleY, {{0, 0.93f}, {1.6f, 0.9f}, {3.2f, 0.93f}}},
                      {"rig", AnimProperty::ScaleX, {{0, 1.03f}, {1.6f, 1.05f}, {3.2f, 1.03f}}},
                      {"rig", AnimProperty::Rotation, {{0, -2}, {1.6f, 2}, {3.2f, -2}}}});
    sigh->sampleRate = 10;
    AnimLayer base;
    // Sad turns the drops on and leaving it does not turn them off, so they carry over into
    // Sulking; Idle, Happy and Eat switch them off on entry instead. A new state that can follow
    // Sulking needs the same Disable hook.
    base.states = {
        {"Idle", breathe, 1, {Face(0), Effect("sulk", E::Disable, E::None)}},
        {"Happy",
         rig::Clip("hop", 1.2f, false,
              {{"rig", AnimProperty::PositionY, {{0, 0}, {0.12f, 0}, {0.32f, 0.55f}, {0.52f, 0}, {0.72f, 0.35f}, {0.92f, 0}}},
               {"rig", AnimProperty::ScaleY,
                {{0, 1}, {0.12f, 0.86f}, {0.3f, 1.1f}, {0.52f, 0.9f}, {0.7f, 1.06f}, {0.92f, 0.95f}, {1.2f, 1}}},
               {"rig", AnimProperty::ScaleX, {{0, 1}, {0.12f, 1.1f}, {0.3f, 0.94f}, {0.52f, 1.08f}, {0.7f, 0.97f}, {1.2f, 1}}}}),
         1,
         {Face(1), Effect("cheer", E::Enable, E::None), Effect("sulk", E::Disable, E::None)}},
        {"Cheerful", sway, 1, {Face(1)}},
        {"Sad",
         rig::Clip("slump", 0.8f, false,
              {{"rig", AnimProperty::ScaleY, {{0, 1}, {0.5f, 0.9f}, {0.8f, 0.93f}}},
               {"rig", AnimProperty::ScaleX, {{0, 1}, {0.5f, 1.05f}, {0.8f, 1.03f}}},
               {"rig", AnimProperty::Rotation, {{0, 0}, {0.8f, -2}}}}),
         1,
         {Face(2), Effect("sulk", E::Enable, E::None)}},
        {"Sulking", sigh, 1, {Face(2)}},
        {"Eat",
         rig::Clip("eat", 0.8f, false,
              {{"rig", AnimProperty::Scale, {{0, 1}, {0.15f, 1.14f}, {0.35f, 0.94f}, {0.55f, 1.06f}, {0.8f, 1}}}}),
         1,
         {Face(1), Effect("sulk", E::Disable, E::None)}},
    };
    // An empty source name stands for any state. The entries with true and 1 move on once the clip
    // has played through, such as Happy after 1.2 seconds.
    base.transitions = {{"", "Happy", {{"happy", Mode::If}}},   {"", "Sad", {{"sad", Mode::If}}},
                        {"", "Eat", {{"eat", Mode::If}}},       {"", "Idle", {{"neutral", Mode::If}}},
                        {"Happy", "Cheerful", {}, true, 1},     {"Sad", "Sulking", {}, true, 1},
                        {"Eat", "Idle", {}, true, 1},
                        // At rest already: "neutral" is used up here, so it
                        // cannot linger and cut a later reaction short.
                        {"Idle", "Idle", {{"neutral", Mode::If}}}};
    c->layers = {base};
    return c;
  }();
  return controller;
}

Object* BuildWorldMonster(Engine& e, const RigOptions& o, const std::string& monster) {
  const float h = o.height;
  Object* root = e.CreateObject(o.name.empty() ? "Monster" : o.name, o.parent);
  root->SetLocalPosition(o.position);
  root->SetActive(false);
  // The rig's pivot is at the feet; the faces hang from it.
  Object* body = e.CreateObject("rig", root);
  body->SetLocalPosition(rig::At(256, kFeet, h));
  auto* symbols = root->AddComponent<ActorSymbols>();
  ActorSymbols::Symbols face{"face", {}};
  for (const char* pose : kMonsterPoses) {
    Object* f = e.CreateObject(pose, body);
    // Takes back the body's own offset: the picture is centred on row 256, 202 rows from the pivot
    // on row 458, so scaling the rig keeps the feet in place.
    f->SetLocalPosition(rig::At(256, 256, h) - rig::At(256, kFeet, h));
    auto* sprite = f->AddComponent<SpriteRenderer>();
    sprite->size = {h, h};
    // The list is still empty only for the first pose, so neutral starts visible and the others
    // hidden.
    f->SetActive(face.shapes.empty());
    face.shapes.push_back(f->SelfRef());
  }
  symbols->symbolData.push_back(face);

  auto* effects = root->AddComponent<ActorEffects>();
  ParticleEffect* cheer = AddEffect(root, "cheer", rig::At(256, 110, h, -0.01f));
  cheer->burst = 16;
  // Speeds and star size are given for a height of 4 and scaled from there: a height of 2 gives
  // speeds of 1.25 to 2.25.
  cheer->speedMin = 2.5f * h / 4;
  cheer->speedMax = 4.5f * h / 4;
  cheer->gravity = -3;
  cheer->startSize = 0.28f * h / 4;
  cheer->startColor = Color::Rgb(255, 212, 59);
  cheer->endColor = Color::Rgb(255, 236, 153, 0);
  effects->effects.push_back({"cheer", MakeRef(cheer)});
  ParticleEffect* sulk = AddEffect(root, "sulk", rig::At(256, 150, h, -0.01f));
  sulk->burst = 0;
  sulk->rate = 3;
  sulk->duration = 3;
  sulk->speedMin = 0.2f;
  sulk->speedMax = 0.5f;
  sulk->gravity = 2.5f;
  sulk->startSize = 0.2f * h / 4;
  sulk->startColor = Color::Rgb(116, 192, 252);
  sulk->endColor = Color::Rgb(116, 192, 252, 0);
  effects->effects.push_back({"sulk", MakeRef(sulk)});

  root->AddComponent<Animator>()->SetController(MonsterController());
  if (!monster.empty()) SetMonsterPoses(*root, BuiltInMonsterPoses(monster));
  root->SetActive(true);
  return root;
}

void SetMonsterPoses(Object& monster, const PoseLookup& pose) {
  // An empty lookup, such as BuiltInMonsterPoses returns for an empty name, would throw when
  // called.
  if (!pose) return;
  for (const char* name : kMonsterPoses)
    if (Object* f = monster.FindChild(std::string("rig/") + name))
      if (auto* sprite = f->GetComponent<SpriteRenderer>())
        if (auto picture = pose(name)) sprite->sprite = std::move(picture);
}

PoseLookup BuiltInMonsterPoses(const std::string& monster) {
  std::string lower = monster;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.empty()) return {};
  // The name is captured by value, so the lookup may outlive the argument. "Abc" with the pose
  // "sad" asks for ThemeArt/Monsters/abc/sad.
  return [lower](const std::string& pose) { return LoadSpriteResource("ThemeArt/Monsters/" + lower + "/" + pose, 512); };
}

}  // namespace Marblemoor
