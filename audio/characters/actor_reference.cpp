/*
 * Keeps the class-wide lists of characters by kind: Awake appends an instance and OnDestroy
 * removes it, so front() is the oldest.
 */
#include "audio/characters/actor_reference.h"

#include <algorithm>

namespace Marblemoor {

ActorReference* ActorReference::GetActor(Actor kind) {
  auto it = actors.find(kind);
  return it == actors.end() || it->second.empty() ? nullptr : it->second.front();
}

std::vector<ActorReference*> ActorReference::GetAllActors(Actor kind) {
  auto it = actors.find(kind);
  return it == actors.end() ? std::vector<ActorReference*>{} : it->second;
}

void ActorReference::Awake() {
  actors[actor].push_back(this);
  registered_ = true;
  if (!anim)
    if (auto* a = object().GetComponent<platform::Animator>()) anim = platform::MakeRef(a);
}

void ActorReference::OnDestroy() {
  if (!registered_) return;
  // The kind picks the list to erase from, so it must not change after Awake.
  auto& list = actors[actor];
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  registered_ = false;
}

}  // namespace Marblemoor
