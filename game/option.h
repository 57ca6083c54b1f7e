#pragma once
// An answer option on screen: one learning item shown as a picture, a word
// and a sound, made from a template placed in the mini-game's scene, with
// the motions that glide it across the screen.
#include <memory>
#include <vector>

#include "content/item.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/renderer2d.h"
#include "platform/touch_area.h"

namespace Marblemoor {

class EffectsOnClick;
class DragFunctionality;

class Option : public platform::ComponentOf<Option> {
 public:
  static constexpr platform::Color kLockedTint{0.75f, 0.75f, 0.75f, 1};

  std::shared_ptr<Item> item;                     // set before SetItemProperties
  platform::Ref<platform::Animator> anim;         // gets "Drag"
  platform::Ref<EffectsOnClick> onClick;          // holds the sound to play
  platform::Ref<platform::SpriteRenderer> skin;   // body picture, themed by the game
  platform::Ref<platform::TextMesh> textMesh;     // the item's text
  platform::Ref<platform::Object> audioIcon;      // loudspeaker, for sound-only options
  platform::Ref<platform::SpriteRenderer> image;  // the item's picture
  std::vector<platform::Ref<platform::Renderer2D>> renderers;  // tinted grey when locked
  platform::RoutineRef currLerp;
  platform::Ref<DragFunctionality> dragFunc;
  platform::Ref<platform::Object> root;           // moved as a whole by a game
  bool locked = false;
  platform::Ref<platform::TouchArea2D> objectCollider;
  platform::Ref<platform::Object> background;     // plate behind the text

  // Shows the item by the stage's option contents and case.
  void SetItemProperties(bool hasAudio, bool hasImage, bool hasText, ItemCase optionCase);

  // Glides the option to a point by the clock: held still while the game is
  // paused, jumping ahead afterwards, landing at its end time.
  platform::RoutineRef LerpPosition(platform::Object* moving, platform::Vec3 destination, float duration);
  // Glides by frame time that grows only while the game is not paused.
  platform::RoutineRef LocalLerpPosition(platform::Object* moving, platform::Vec3 destination, float duration);
  // After the delay, glides the moving object onto another object,
  // following it if it moves (pauses ignored).
  platform::RoutineRef lerpObject(float delay, platform::Object* moving, platform::Object* destination, float duration);

  void OnCloned(const platform::CloneMap& map) override;

 private:
  platform::RoutineRef Glide(platform::Object* moving, platform::Vec3 destination, float duration, bool accumulate);
};

}  // namespace Marblemoor
