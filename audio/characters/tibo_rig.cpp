/*
 * Assembles the Tibo character and the state machine that animates it. BuildTibo creates the
 * parts, then attaches the controller, whose clips move them by path and whose hooks look up
 * symbols and effects by name. Names and order must therefore agree on both sides: "emote" and
 * "sparkle", the order of the emote shapes, and the paths "rig" and "mouthControl". The controller
 * is shared, while the parts belong to one character.
 */
#include "audio/characters/rigs.h"

#include "audio/characters/actor_parts.h"
#include "audio/characters/actor_reference.h"
#include "audio/characters/check_state.h"
#include "audio/characters/rig_common.h"
#include "audio/characters/state_hooks.h"
#include "platform/particles.h"

namespace Marblemoor {

using namespace platform;
using Mode = AnimCondition::Mode;

namespace {
// The order sets the shape numbers used by Emote. Shape 0 is the empty object added before these,
// so heart is 1, star 2, note 3 and drop 4.
constexpr const char* kEmotes[] = {"heart", "star", "note", "drop"};

std::shared_ptr<StateHook> Emote(int shape) {
  auto h = std::make_shared<SymbolSwap>();
  h->symbolName = "emote";
  h->newShape = shape;
  return h;
}

std::shared_ptr<StateHook> Sparkle(EffectTrigger::Effect onEnter, EffectTrigger::Effect onExit) {
  auto h = std::make_shared<EffectTrigger>();
  h->effectName = "sparkle";
  h->effectOnEnter = onEnter;
  h->effectOnExit = onExit;
  return h;
}
}  // namespace

std::shared_ptr<const AnimatorController> TiboController() {
  // Built on the first call and then shared by every copy, hence const: a change would reach all
  // of them.
  static const std::shared_ptr<const AnimatorController> controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Tibo";
    c->parameters = {{"Blink", AnimParamType::Trigger}, {"Happy", AnimParamType::Trigger},
                     {"No", AnimParamType::Trigger},    {"Dance", AnimParamType::Bool},
                     {"Eating", AnimParamType::Bool},   {"Talking", AnimParamType::Bool}};
    using E = EffectTrigger::Effect;
    AnimLayer base;
    // The mouthControl keys are a shape number plus one, as in MouthCycle: Dancing holds 5 for
    // shape 4, and Happy holds 3 for shape 2 before dropping to 1. Happy starts the sparkle and
    // leaves it alone on exit; Dancing switches it off again.
    base.states = {
        {"Idle", nullptr, 1, {Emote(0)}},
        {"Happy",
         rig::Clip("happy", 1.0f, false,
              {{"rig", AnimProperty::PositionY, {{0, 0}, {0.22f, 0.45f}, {0.45f, 0}, {0.62f, 0.2f}, {0.8f, 0}}},
               {"rig", AnimProperty::ScaleY, {{0, 1}, {0.1f, 0.92f}, {0.22f, 1.06f}, {0.45f, 0.94f}, {0.6f, 1}}},
               {"mouthControl", AnimProperty::ScaleY, {{0, 3}, {0.95f, 3}, {1.0f, 1}}}}),
         1,
         {Emote(1), Sparkle(E::Enable, E::None), std::make_shared<ShowHideThoughtBubble>()}},
        {"Dancing",
         rig::Clip("dance", 0.8f, true,
              {{"rig", AnimProperty::Rotation, {{0, 0}, {0.2f, 9}, {0.4f, 0}, {0.6f, -9}, {0.8f, 0}}},
               {"rig", AnimProperty::PositionY, {{0, 0}, {0.1f, 0.25f}, {0.2f, 0}, {0.5f, 0.25f}, {0.6f, 0}}},
               {"mouthControl", AnimProperty::ScaleY, {{0, 5}, {0.8f, 5}}}}),
         1,
         {Emote(3), Sparkle(E::Enable, E::Disable), std::make_shared<ShowHideThoughtBubble>()}},
        {"No",
         rig::Clip("no", 0.9f, false,
              {{"rig", AnimProperty::Rotation, {{0, 0}, {0.15f, 8}, {0.35f, -8}, {0.55f, 6}, {0.75f, -4}, {0.9f, 0}}},
               {"mouthControl", AnimProperty::ScaleY, {{0, 4}, {0.9f, 4}}}}),
         1,
         {Emote(4)}},
        {"Eating", rig::MouthCycle("chomp", {3, 0, 3, 0}, 0.18f), 1, {Emote(0)}},
    };
    // An empty source name means any state, so Happy and No can interrupt the others. Both return
    // to Idle when their clip ends, whereas Dancing and Eating last as long as their flag is set.
    base.transitions = {{"", "Happy", {{"Happy", Mode::If}}},
                        {"", "No", {{"No", Mode::If}}},
                        {"Happy", "Idle", {}, true, 1},
                        {"No", "Idle", {}, true, 1},
                        {"Idle", "Dancing", {{"Dance", Mode::If}}},
                        {"Dancing", "Idle", {{"Dance", Mode::IfNot}}},
                        {"Idle", "Eating", {{"Eating", Mode::If}}},
                        {"Eating", "Idle", {{"Eating", Mode::IfNot}}}};
    AnimLayer talk;
    talk.name = "Talk Layer";
    // Weight 0 keeps the talking mouth out of the way until the layer's weight is raised. Its clip
    // drives the same mouthControl scale as the base clips, and loops after 12 * 0.09 = 1.08
    // seconds.
    talk.defaultWeight = 0;
    talk.states = {{"Talk", rig::MouthCycle("talk", {2, 1, 3, 0, 4, 2, 1, 0, 3, 4, 1, 0}, 0.09f), 1, {}}};
    c->layers = {base, rig::EyeLayer(), talk};
    return c;
  }();
  return controller;
}

Object* BuildTibo(Engine& e, const RigOptions& o) {
  const float h = o.height;
  rig::Built b = rig::Root(e, o, "Tibo", Actor::tibo);
  rig::Part(b.body, "body", "Characters/Tibo/body", h, 0);
  rig::AddFace(b.root, b.body, "Tibo", h);
  rig::AddMouth(b.root, b.body, "Characters/Tibo/mouth", 5, h);

  auto* symbols = b.root->AddComponent<ActorSymbols>();
  ActorSymbols::Symbols emote{"emote", {}};
  Object* none = e.CreateObject("emote_none", b.body);
  // An empty object fills slot 0, so "no emote" is an ordinary shape and Idle can clear the symbol
  // with Emote(0).
  emote.shapes.push_back(none->SelfRef());
  for (const char* name : kEmotes) {
    Object* shape = rig::Part(b.body, std::string("emote_") + name, std::string("Characters/Tibo/emote_") + name, h, -0.006f);
    // The emotes start hidden, until a state's hook shows one.
    shape->SetActive(false);
    emote.shapes.push_back(shape->SelfRef());
  }
  symbols->symbolData.push_back(emote);

  auto* effects = b.root->AddComponent<ActorEffects>();
  // A child of the root and not of the body, so the sparkle stays put while the clips move and
  // turn "rig".
  Object* sparkleObj = e.CreateObject("sparkle", b.root);
  sparkleObj->SetLocalPosition(rig::At(256, 120, h, -0.01f));
  auto* sparkle = sparkleObj->AddComponent<ParticleEffect>();
  sparkle->burst = 18;
  sparkle->speedMin = 2.5f;
  sparkle->speedMax = 4.5f;
  sparkle->gravity = -3;
  // Sized for the default height: 0.22 at height 3, 0.44 at height 6. The speeds above do not
  // scale.
  sparkle->startSize = 0.22f * h / 3;
  sparkleObj->SetActive(false);
  effects->effects.push_back({"sparkle", MakeRef(sparkle)});

  // Set after the symbols and effects exist, since the state hooks look for them on the animator's
  // object.
  b.anim->SetController(TiboController());
  return rig::Finish(b);
}

}  // namespace Marblemoor
