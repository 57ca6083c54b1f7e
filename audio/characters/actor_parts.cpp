/*
 * Switches parts of a character by setting objects active or inactive. Symbols and effects are set
 * up as lists, which Start turns into maps for lookup by name, so calls made before Start find
 * nothing. The mouth changer needs no call: it polls its controller's scale.
 */
#include "audio/characters/actor_parts.h"

#include <cmath>

namespace Marblemoor {

using namespace platform;

void ActorSymbols::Start() {
  symbols.clear();
  for (const auto& s : symbolData) symbols[s.name] = s.shapes;
}

void ActorSymbols::Show(const std::string& symbol, int index) {
  auto it = symbols.find(symbol);
  if (it == symbols.end() || it->second.empty()) return;
  auto& shapes = it->second;
  for (auto& s : shapes)
    if (s) s->SetActive(false);
  const bool valid = index >= 0 && index < static_cast<int>(shapes.size());
  // With three shapes, index 7 or -1 shows shape 0.
  if (auto& shown = shapes[valid ? static_cast<size_t>(index) : 0]) shown->SetActive(true);
}

void ActorSymbols::OnCloned(const CloneMap& map) {
  for (auto& s : symbolData)
    for (auto& shape : s.shapes) shape = map.Remap(shape);
  // Entries built from the old references are dropped; Start fills the map from the remapped data.
  symbols.clear();
}

void ActorEffects::Start() {
  particles.clear();
  for (const auto& e : effects) particles[e.name] = e.particles;
}

Object* ActorEffects::EffectObject(const std::string& name) {
  auto it = particles.find(name);
  // An unknown name and an empty reference both give null, which Enable and Disable ignore.
  return it == particles.end() || !it->second ? nullptr : &it->second->object();
}

void ActorEffects::Enable(const std::string& name) {
  if (Object* o = EffectObject(name)) {
    o->SetActive(false);
    o->SetActive(true);
  }
}

void ActorEffects::Disable(const std::string& name) {
  if (Object* o = EffectObject(name)) o->SetActive(false);
}

void ActorEffects::OnCloned(const CloneMap& map) {
  for (auto& e : effects) e.particles = map.Remap(e.particles);
  particles.clear();
}

void MeshSpriteChanger::LateUpdate() {
  if (!controller) return;
  // A scale of 2.6 rounds to 3 and picks index 2; a scale of 0 gives -1, which hides every
  // picture.
  index = static_cast<int>(std::lround(controller->localScale().y)) - 1;
  if (index == lastIndex) return;
  lastIndex = index;
  for (size_t i = 0; i < sprites.size(); ++i)
    if (sprites[i]) sprites[i]->SetActive(static_cast<int>(i) == index);
}

void MeshSpriteChanger::OnCloned(const CloneMap& map) {
  for (auto& s : sprites) s = map.Remap(s);
  controller = map.Remap(controller);
  // Forces the next LateUpdate to set all pictures again.
  lastIndex = std::numeric_limits<int>::min();
}

}  // namespace Marblemoor
