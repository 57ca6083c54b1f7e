#pragma once
// Switchable parts of a character: named symbols of which one shape shows
// at a time, named particle effects, and a picture picked by the vertical
// scale of a controller object that an animation drives (mouth shapes).
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/particles.h"

namespace Marblemoor {

class ActorSymbols : public platform::ComponentOf<ActorSymbols> {
 public:
  struct Symbols {
    std::string name;
    std::vector<platform::Ref<platform::Object>> shapes;
  };
  std::vector<Symbols> symbolData;
  // Built from symbolData when the object starts.
  std::map<std::string, std::vector<platform::Ref<platform::Object>>> symbols;

  // Shows shape `index` of a symbol and hides its others; an index outside
  // the list shows the first shape. Unknown symbols change nothing.
  void Show(const std::string& symbol, int index);
  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void Start() override;
};

class ActorEffects : public platform::ComponentOf<ActorEffects> {
 public:
  struct Effect {
    std::string name;
    platform::Ref<platform::ParticleEffect> particles;
  };
  std::vector<Effect> effects;
  // Built from effects when the object starts.
  std::map<std::string, platform::Ref<platform::ParticleEffect>> particles;

  // Switches the effect's object off and on again (so it restarts), or off.
  void Enable(const std::string& name);
  void Disable(const std::string& name);
  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void Start() override;

 private:
  platform::Object* EffectObject(const std::string& name);
};

class MeshSpriteChanger : public platform::ComponentOf<MeshSpriteChanger> {
 public:
  std::vector<platform::Ref<platform::Object>> sprites;
  platform::Ref<platform::Object> controller;  // its vertical scale, rounded, minus 1, picks the picture
  int index = 0;
  int lastIndex = std::numeric_limits<int>::min();  // nothing chosen yet

  void OnCloned(const platform::CloneMap& map) override;

 protected:
  // After animation has been applied, so the shape matches this frame's pose.
  void LateUpdate() override;
};

}  // namespace Marblemoor
