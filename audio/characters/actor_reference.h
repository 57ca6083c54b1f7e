#pragma once
// The registry of scene characters by kind: every live ActorReference is
// listed under its kind in order of creation, so other code (the audio
// controller, state hooks) finds "the mascot" or "the thought bubble"
// without holding a pointer to it.
#include <map>
#include <vector>

#include "audio/actor.h"
#include "platform/animator.h"

namespace Marblemoor {

class ActorReference : public platform::ComponentOf<ActorReference> {
 public:
  Actor actor = Actor::tibo;
  platform::Ref<platform::Animator> anim;  // defaults to the one on its own object

  // The first live reference of a kind, or null.
  static ActorReference* GetActor(Actor kind);
  // The live references of a kind, oldest first (empty when none).
  static std::vector<ActorReference*> GetAllActors(Actor kind);
  // Class-wide: the live references by kind.
  static inline std::map<Actor, std::vector<ActorReference*>> actors;

  ActorReference() = default;
  ActorReference(const ActorReference& o) : ComponentOf(o), actor(o.actor), anim(o.anim) {}
  void OnCloned(const platform::CloneMap& map) override { anim = map.Remap(anim); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool registered_ = false;
};

}  // namespace Marblemoor
