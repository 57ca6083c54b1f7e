/*
 * Builds a thought bubble that pops in and out with one bool, and holds five pictures of which one
 * is active. The pictures are registered as the symbol "thought", so ActorSymbols::Show can swap
 * them by index while the state machine handles only the bubble as a whole.
 */
#include "audio/characters/actor_parts.h"
#include "audio/characters/rig_common.h"
#include "audio/characters/rigs.h"

namespace Marblemoor {

using namespace platform;
using Mode = AnimCondition::Mode;

std::shared_ptr<const AnimatorController> ThoughtBubbleController() {
  static const std::shared_ptr<const AnimatorController> controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "ThoughtBubble";
    AnimParameter show{"ShowBubble", AnimParamType::Bool};
    // With a default of false, the condition from Shown to Hidden would hold at once and a new
    // bubble would vanish.
    show.defaultBool = true;
    c->parameters = {show};
    AnimLayer base;
    // The pop grows from 0.3 past full size to 1.08 at 0.2 s, then settles at 1.
    base.states = {{"Shown",
                    rig::Clip("pop", 0.35f, false,
                         {{"rig", AnimProperty::Active, {{0, 1}}},
                          {"rig", AnimProperty::Scale, {{0, 0.3f}, {0.2f, 1.08f}, {0.35f, 1}}}}),
                    1,
                    {}},
                   {"Hidden", rig::Clip("hidden", 0.1f, false, {{"rig", AnimProperty::Active, {{0, 0}}}}), 1, {}}};
    base.transitions = {{"Shown", "Hidden", {{"ShowBubble", Mode::IfNot}}}, {"Hidden", "Shown", {{"ShowBubble", Mode::If}}}};
    c->layers = {base};
    return c;
  }();
  return controller;
}

Object* BuildThoughtBubble(Engine& e, const RigOptions& o) {
  const float h = o.height;
  rig::Built b = rig::Root(e, o, "ThoughtBubble", Actor::thoughtBubble);
  rig::Part(b.body, "bubble", "Characters/ThoughtBubble/bubble", h, 0);
  auto* symbols = b.root->AddComponent<ActorSymbols>();
  ActorSymbols::Symbols thought{"thought", {}};
  bool first = true;
  // The order here sets the index for Show: marble is 0, apple is 4. Only marble starts active.
  for (const char* name : {"marble", "star", "heart", "book", "apple"}) {
    Object* shape = rig::Part(b.body, name, std::string("Characters/ThoughtBubble/") + name, h, -0.002f);
    shape->SetActive(first);
    first = false;
    thought.shapes.push_back(shape->SelfRef());
  }
  // Adds a copy, so the shapes must all be in place by now.
  symbols->symbolData.push_back(thought);
  b.anim->SetController(ThoughtBubbleController());
  return rig::Finish(b);
}

}  // namespace Marblemoor
