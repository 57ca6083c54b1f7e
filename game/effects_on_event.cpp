/*
 * Subscribes to the named event while enabled and, when it is raised, spawns templates, switches
 * objects and sets animator parameters, in that order.
 */
#include "game/effects_on_event.h"

#include "shell/event_manager.h"

namespace Marblemoor {

using namespace platform;

void EffectsOnEvent::OnCloned(const CloneMap& map) {
  for (auto& o : objectsToEnable) o = map.Remap(o);
  for (auto& a : animatorsToTrigger) a = map.Remap(a);
  instanceParent = map.Remap(instanceParent);
  // The copy has no subscription of its own until its OnEnable fills this in.
  listeningTo_.clear();
}

void EffectsOnEvent::OnEnable() {
  // Kept so that OnDisable unsubscribes from the same event even if eventName changes in between.
  listeningTo_ = eventName;
  EventManager::StartListening(listeningTo_, {this, "EffectsOnEvent.Fire", [this] { Fire(); }});
}

void EffectsOnEvent::OnDisable() {
  EventManager::StopListening(listeningTo_, {this, "EffectsOnEvent.Fire", nullptr});
}

void EffectsOnEvent::Fire() {
  for (auto& t : objectsToInstantiate)
    if (Object* tmpl = t.get()) {
      Object* made = engine().Spawn(*tmpl, instanceParent.get());
      made->SetLocalRotation(0);
      made->SetPosition(instancePosition);
    }
  for (auto& o : objectsToEnable)
    if (Object* obj = o.get()) obj->SetActive(targetObjectState);
  for (auto& a : animatorsToTrigger)
    if (Animator* anim = a.get()) ApplyTo(*anim);
}

}  // namespace Marblemoor
