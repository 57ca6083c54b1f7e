#pragma once
// The marker that shows the question item and reacts to right and wrong
// answers ("Accept" and "Reject" on its animation) while it is active.
#include <memory>

#include "content/item.h"
#include "platform/animator.h"
#include "platform/renderer2d.h"
#include "world/stage.h"

namespace Marblemoor {

class EffectsOnClick;

class Answer : public platform::ComponentOf<Answer> {
 public:
  platform::Ref<EffectsOnClick> onClick;
  platform::Ref<platform::TextMesh> textMesh;
  platform::Ref<platform::SpriteRenderer> image;
  platform::Ref<platform::Object> audioIcon;
  platform::Ref<platform::Animator> anim;
  platform::Ref<platform::Object> bubble;

  void SetItem(const Stage& stage, const Item& item, const OptionContent& contents);
  void Correct();
  void Incorrect();
  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Marblemoor
