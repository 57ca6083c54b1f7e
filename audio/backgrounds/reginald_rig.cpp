/*
 * Builds Reginald's state machine and the object that plays it. Clips pose the part named "rig",
 * while the two movement hooks on Run shift the animator's own object, so the bounce of the run
 * adds to the travel. Game code steers him through the parameters alone. BuildReginald assembles
 * the picture and face, then attaches the controller made for the given ground height.
 */
#include <map>

#include "audio/backgrounds/movement_hooks.h"
#include "audio/backgrounds/reginald.h"
#include "audio/characters/actor_reference.h"
#include "audio/characters/rig_common.h"

namespace Marblemoor {

using namespace platform;
using Mode = AnimCondition::Mode;

std::shared_ptr<const AnimatorController> ReginaldController(float groundHeight) {
  // One controller is kept per ground height, because the height is stored inside the landing
  // hook. Characters with the same height share the hooks too, which is why those keep their
  // records per animator.
  static std::map<float, std::shared_ptr<const AnimatorController>> made;
  auto& controller = made[groundHeight];
  if (controller) return controller;
  controller = [groundHeight] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Reginald";
    c->parameters = {{"Blink", AnimParamType::Trigger},        {"reveal", AnimParamType::Trigger},
                     {"hide", AnimParamType::Trigger},         {"seriesComplete", AnimParamType::Bool},
                     {"gameComplete", AnimParamType::Bool},    {"runSpeed", AnimParamType::Float},
                     {"hideHeight", AnimParamType::Float}};
    auto run = std::make_shared<TranslateOnMove>();
    run->direction = {1, 0, 0};
    // The speed is read once, on entry to Run, so "runSpeed" must be set before he starts; a later
    // change waits for the next run.
    run->speedParameter = "runSpeed";
    // He starts slowly, overshoots and settles at full speed: 0.125 s in, the factor is halfway
    // from 0.4 to 1.1, which is 0.75.
    run->curve.keys = {{0, 0.4f}, {0.25f, 1.1f}, {1.5f, 1}};
    auto land = std::make_shared<MatchYPlane>();
    // Linear over the state's length; when Run loops beyond that, the curve holds 1 and he stays
    // at the ground height.
    land->movement.keys = {{0, 0}, {1, 1}};
    land->groundHeight = groundHeight;
    AnimLayer base;
    base.defaultState = "Hidden";
    // Reveal begins at the -1.45 that Hidden holds and ends at 0, where Run, Dance and Celebrate
    // begin. The looping clips end on their first values, so a repeat shows no jump.
    base.states = {
        {"Hidden", rig::Clip("ducked", 0.1f, false, {{"rig", AnimProperty::PositionY, {{0, -1.45f}}}}), 1, {}},
        {"Peek", rig::Clip("peek", 0.1f, false, {{"rig", AnimProperty::PositionY, {{0, -0.85f}}}}), 1, {}},
        {"Reveal",
         rig::Clip("reveal", 1.0f, false,
              {{"rig", AnimProperty::PositionY, {{0, -1.45f}, {0.35f, 0.5f}, {0.6f, 0}, {0.75f, 0.15f}, {0.9f, 0}}},
               {"rig", AnimProperty::ScaleY, {{0, 1}, {0.3f, 1.08f}, {0.6f, 0.9f}, {0.75f, 1}}}}),
         1,
         {}},
        {"Run",
         rig::Clip("run", 0.3f, true,
              {{"rig", AnimProperty::PositionY, {{0, 0}, {0.15f, 0.3f}, {0.3f, 0}}},
               {"rig", AnimProperty::Rotation, {{0, -8}, {0.15f, -4}, {0.3f, -8}}}}),
         1,
         {run, land}},
        {"Dance",
         rig::Clip("dance", 0.6f, true,
              {{"rig", AnimProperty::Rotation, {{0, 0}, {0.15f, 10}, {0.3f, 0}, {0.45f, -10}, {0.6f, 0}}},
               {"rig", AnimProperty::PositionY, {{0, 0}, {0.15f, 0.3f}, {0.3f, 0}, {0.45f, 0.3f}, {0.6f, 0}}}}),
         1,
         {}},
        {"Celebrate",
         rig::Clip("celebrate", 0.8f, true,
              {{"rig", AnimProperty::PositionY, {{0, 0}, {0.3f, 0.8f}, {0.6f, 0}, {0.8f, 0}}},
               {"rig", AnimProperty::ScaleY, {{0, 1}, {0.6f, 1}, {0.68f, 0.88f}, {0.8f, 1}}}}),
         1,
         {}},
    };
    const AnimCondition hide{"hide", Mode::If};
    const AnimCondition low{"hideHeight", Mode::Less, 0.5f};
    // At exactly 0.5 neither condition holds, so he stays in whichever of Hidden and Peek he is
    // in.
    const AnimCondition tall{"hideHeight", Mode::Greater, 0.5f};
    // Where two transitions can match together, the narrower one stands first: Run to Peek needs
    // "hide" and a tall spot, Run to Hidden just "hide". Reveal to Run has no condition and so
    // comes after the two celebrations.
    base.transitions = {{"Hidden", "Reveal", {{"reveal", Mode::If}}},
                        {"Peek", "Reveal", {{"reveal", Mode::If}}},
                        {"Hidden", "Peek", {tall}},
                        {"Peek", "Hidden", {low}},
                        {"Reveal", "Celebrate", {{"seriesComplete", Mode::If}}, true, 1},
                        {"Reveal", "Dance", {{"gameComplete", Mode::If}}, true, 1},
                        {"Reveal", "Run", {}, true, 1},
                        {"Run", "Peek", {hide, tall}},
                        {"Run", "Hidden", {hide}},
                        {"Dance", "Peek", {hide, tall}},
                        {"Dance", "Hidden", {hide}},
                        {"Celebrate", "Hidden", {{"seriesComplete", Mode::IfNot}}}};
    c->layers = {base, rig::EyeLayer()};
    return c;
  }();
  return controller;
}

Object* BuildReginald(Engine& e, const RigOptions& o, float groundHeight) {
  const float h = o.height;
  // Works on a copy, so the default name does not reach the caller's options.
  RigOptions named = o;
  if (named.name.empty()) named.name = "Reginald";
  rig::Built b = rig::Root(e, named, "Reginald", Actor::firefly);
  // Reginald is not one of the registry's kinds: drop the entry Root made.
  if (auto* ref = b.root->GetComponent<ActorReference>()) e.Destroy(ref);
  rig::Part(b.body, "body", "Characters/Reginald/body", h, 0);
  rig::AddFace(b.root, b.body, "Reginald", h);
  b.anim->SetController(ReginaldController(groundHeight));
  return rig::Finish(b);
}

}  // namespace Marblemoor
