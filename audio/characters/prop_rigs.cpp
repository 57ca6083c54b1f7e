/*
 * Builds the simple props: log, jar, firefly and, for other kinds, the position marker. BuildProp
 * takes a skeleton from rig::Root, hangs the pictures under "rig", sets the animator controller
 * shared by that kind and ends with rig::Finish, which makes the object active. Clips find the
 * parts by path, so "rig/glow" and "rig/wings" work only while the parts carry those names.
 */
#include "audio/characters/actor_parts.h"
#include "audio/characters/rig_common.h"
#include "audio/characters/rigs.h"
#include "platform/particles.h"

namespace Marblemoor {

using namespace platform;
using Mode = AnimCondition::Mode;

namespace {
std::shared_ptr<const AnimatorController> PropController(Actor kind) {
  auto c = std::make_shared<AnimatorController>();
  AnimLayer base;
  switch (kind) {
    case Actor::log:
      c->name = "Log";
      c->parameters = {{"Wobble", AnimParamType::Trigger}};
      // Idle has no clip. The trigger starts Wobble from any state, and after its 0.6 seconds the
      // log goes back to Idle.
      base.states = {{"Idle", nullptr, 1, {}},
                     {"Wobble", rig::Clip("wobble", 0.6f, false, {{"rig", AnimProperty::Rotation, {{0, 0}, {0.15f, 4}, {0.3f, -4}, {0.45f, 2}, {0.6f, 0}}}}), 1, {}}};
      base.transitions = {{"", "Wobble", {{"Wobble", Mode::If}}}, {"Wobble", "Idle", {}, true, 1}};
      break;
    case Actor::jar: {
      c->name = "Jar";
      c->parameters = {{"Glow", AnimParamType::Bool}};
      // Dark switches the glow object off and Glowing switches it on. As Glow is a Bool and not a
      // trigger, the jar stays lit until it is set back to false.
      base.states = {{"Dark", rig::Clip("dark", 0.1f, false, {{"rig/glow", AnimProperty::Active, {{0, 0}}}}), 1, {}},
                     {"Glowing", rig::Clip("glow", 1.2f, true, {{"rig/glow", AnimProperty::Active, {{0, 1}}},
                                                            {"rig/glow", AnimProperty::Scale, {{0, 0.92f}, {0.6f, 1.08f}, {1.2f, 0.92f}}}}),
                      1, {}}};
      base.transitions = {{"Dark", "Glowing", {{"Glow", Mode::If}}}, {"Glowing", "Dark", {{"Glow", Mode::IfNot}}}};
      break;
    }
    // One looping state and no parameters, so the firefly hovers without being told to.
    case Actor::firefly:
      c->name = "Firefly";
      base.states = {{"Fly", rig::Clip("fly", 1.6f, true, {{"rig", AnimProperty::PositionY, {{0, 0}, {0.8f, 0.25f}, {1.6f, 0}}},
                                                        {"rig/wings", AnimProperty::ScaleY, {{0, 1}, {0.05f, 0.4f}, {0.1f, 1}}},
                                                        {"rig/glow", AnimProperty::Scale, {{0, 0.9f}, {0.8f, 1.1f}, {1.6f, 0.9f}}}}),
                      1, {}}};
      break;
    default:
      c->name = "PositionMarker";
      base.states = {{"Bounce", rig::Clip("bounce", 0.8f, true, {{"rig", AnimProperty::PositionY, {{0, 0}, {0.4f, 0.3f}, {0.8f, 0}}}}), 1, {}}};
      break;
  }
  c->layers = {base};
  return c;
}

// The first call builds all four controllers, whatever the kind; later calls only hand them out.
// Kinds without a case get the marker's, in step with the default case in BuildProp.
std::shared_ptr<const AnimatorController> Shared(Actor kind) {
  static const auto log = PropController(Actor::log);
  static const auto jar = PropController(Actor::jar);
  static const auto firefly = PropController(Actor::firefly);
  static const auto marker = PropController(Actor::positionMarker);
  switch (kind) {
    case Actor::log: return log;
    case Actor::jar: return jar;
    case Actor::firefly: return firefly;
    default: return marker;
  }
}
}  // namespace

Object* BuildProp(Engine& e, Actor kind, const RigOptions& o) {
  const float h = o.height;
  // Indexed by the actor's numeric value, so the order must follow the enum and a new actor needs
  // an entry here.
  const char* names[] = {"Tibo", "ThoughtBubble", "PositionMarker", "Beaver", "Log", "Jar", "Firefly"};
  rig::Built b = rig::Root(e, o, names[static_cast<int>(kind)], kind);
  const std::string dir = "Characters/Props/";
  switch (kind) {
    case Actor::log: rig::Part(b.body, "body", dir + "log", h, 0); break;
    case Actor::jar: {
      Object* glow = rig::Part(b.body, "glow", dir + "jarGlow", h * 1.1f, 0.002f);
      // Off from the start, to match the Dark state.
      glow->SetActive(false);
      rig::Part(b.body, "body", dir + "jar", h, 0);
      auto* effects = b.root->AddComponent<ActorEffects>();
      Object* sparkObj = e.CreateObject("sparkles", b.root);
      sparkObj->SetLocalPosition(rig::At(256, 290, h, -0.01f));
      auto* spark = sparkObj->AddComponent<ParticleEffect>();
      spark->burst = 24;
      spark->gravity = -1;
      spark->speedMin = 1;
      spark->speedMax = 3;
      spark->startColor = {1, 0.95f, 0.5f, 1};
      spark->endColor = {1, 1, 0.8f, 0};
      sparkObj->SetActive(false);
      effects->effects.push_back({"sparkles", MakeRef(spark)});
      break;
    }
    case Actor::firefly:
      rig::Part(b.body, "glow", dir + "fireflyGlow", h, 0.002f);
      rig::Part(b.body, "body", dir + "firefly", h, 0);
      // The wings get a pivot of their own, so the ScaleY keys of the "fly" clip squeeze them
      // about that point.
      rig::PivotedPart(b.body, "wings", dir + "fireflyWings", h, 0.001f, 256, 214);
      break;
    default: rig::Part(b.body, "body", dir + "positionMarker", h, 0); break;
  }
  b.anim->SetController(Shared(kind));
  return rig::Finish(b);
}

}  // namespace Marblemoor
