/*
 * Builds the beaver and its three-layer state machine. The base layer plays the happy hop, while
 * blinking and talking run on layers of their own, so he can talk in the middle of a hop. The
 * builder adds body, face and mouth first and attaches the controller last.
 */
#include "audio/characters/rig_common.h"
#include "audio/characters/rigs.h"

namespace Marblemoor {

using namespace platform;
using Mode = AnimCondition::Mode;

std::shared_ptr<const AnimatorController> BeaverController() {
  // Made on the first call and shared by every beaver afterwards.
  static const std::shared_ptr<const AnimatorController> controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Beaver";
    c->parameters = {{"Blink", AnimParamType::Trigger}, {"Happy", AnimParamType::Trigger}, {"Talking", AnimParamType::Bool}};
    AnimLayer base;
    // Both Happy tracks are back at 0 by 0.7 s of 0.9, so the return to Idle starts from the
    // neutral pose.
    base.states = {{"Idle", nullptr, 1, {}},
                   {"Happy",
                    rig::Clip("happy", 0.9f, false,
                         {{"rig", AnimProperty::PositionY, {{0, 0}, {0.2f, 0.4f}, {0.4f, 0}, {0.55f, 0.15f}, {0.7f, 0}}},
                          {"rig", AnimProperty::Rotation, {{0, 0}, {0.2f, -5}, {0.4f, 5}, {0.7f, 0}}}}),
                    1,
                    {}}};
    base.transitions = {{"", "Happy", {{"Happy", Mode::If}}}, {"Happy", "Idle", {}, true, 1}};
    AnimLayer mouth;
    mouth.name = "Mouth Layer";
    // The cycle uses only 0, 1 and 2, in line with the 3 passed to AddMouth; change them together.
    mouth.states = {{"Quiet", nullptr, 1, {}}, {"Talk", rig::MouthCycle("talk", {1, 2, 0, 2, 1, 0, 2}, 0.1f), 1, {}}};
    mouth.transitions = {{"Quiet", "Talk", {{"Talking", Mode::If}}}, {"Talk", "Quiet", {{"Talking", Mode::IfNot}}}};
    c->layers = {base, rig::EyeLayer(), mouth};
    return c;
  }();
  return controller;
}

Object* BuildBeaver(Engine& e, const RigOptions& o) {
  const float h = o.height;
  rig::Built b = rig::Root(e, o, "Beaver", Actor::beaver);
  rig::Part(b.body, "body", "Characters/Beaver/body", h, 0);
  rig::AddFace(b.root, b.body, "Beaver", h);
  rig::AddMouth(b.root, b.body, "Characters/Beaver/mouth", 3, h);
  b.anim->SetController(BeaverController());
  return rig::Finish(b);
}

}  // namespace Marblemoor
