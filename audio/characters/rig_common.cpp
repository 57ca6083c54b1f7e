/*
 * Makes what the rigs have in common. Root returns an inactive skeleton, the caller adds pictures,
 * a controller and perhaps a mouth, and Finish switches it on. The references set in Root are
 * therefore in place before the components wake.
 */
#include "audio/characters/rig_common.h"

#include "audio/characters/actor_parts.h"
#include "audio/characters/actor_reference.h"
#include "audio/characters/check_state.h"

namespace Marblemoor::rig {

using namespace platform;

Built Root(Engine& e, const RigOptions& o, const std::string& defaultName, Actor kind) {
  Object* root = e.CreateObject(o.name.empty() ? defaultName : o.name, o.parent);
  root->SetLocalPosition(o.position);
  root->SetActive(false);
  Object* body = e.CreateObject("rig", root);
  auto* anim = root->AddComponent<Animator>();
  auto* ref = root->AddComponent<ActorReference>();
  ref->actor = kind;
  ref->anim = MakeRef(anim);
  auto* checker = root->AddComponent<CheckState>();
  checker->anim = MakeRef(anim);
  return {root, body, anim};
}

Object* Finish(const Built& b) {
  b.root->SetActive(true);
  return b.root;
}

void AddMouth(Object* root, Object* body, const std::string& prefix, int count, float height) {
  Engine& e = root->engine();
  Object* control = e.CreateObject("mouthControl", root);
  Object* mouth = e.CreateObject("mouth", body);
  // Slightly nearer than the body, since CharacterView paints larger z first and the mouth has to
  // land on top.
  mouth->SetLocalPosition({0, 0, -0.002f});
  auto* changer = root->AddComponent<MeshSpriteChanger>();
  changer->controller = control->SelfRef();
  for (int i = 0; i < count; ++i) {
    Object* shape = Part(mouth, "mouth" + std::to_string(i), prefix + std::to_string(i), height, 0);
    // Shape 0 shows at first; the list below keeps the picture numbers as its indices, so the
    // order of the loop matters.
    shape->SetActive(i == 0);
    changer->sprites.push_back(shape->SelfRef());
  }
}

}  // namespace Marblemoor::rig
