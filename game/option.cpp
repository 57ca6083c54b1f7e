/*
 * Fills a copied option with its item's sound, picture and word, and moves it with routines.
 * SetItemProperties switches parts on and does not switch them off, so it expects a fresh copy of
 * the template. LerpPosition and LocalLerpPosition both go through Glide and differ in one flag,
 * while lerpObject runs FollowOnto, which reads the target's place again at each step.
 */
#include "game/option.h"

#include "game/drag_functionality.h"
#include "game/effects_on_click.h"
#include "game/game_utils.h"
#include "platform/tween.h"

namespace Marblemoor {

using namespace platform;

// A copied reference would otherwise still lead to the template's parts, so a new Ref field needs
// a line here too. currLerp is emptied because a running glide belongs to the source.
void Option::OnCloned(const CloneMap& map) {
  anim = map.Remap(anim);
  onClick = map.Remap(onClick);
  skin = map.Remap(skin);
  textMesh = map.Remap(textMesh);
  audioIcon = map.Remap(audioIcon);
  image = map.Remap(image);
  for (auto& r : renderers) r = map.Remap(r);
  dragFunc = map.Remap(dragFunc);
  root = map.Remap(root);
  objectCollider = map.Remap(objectCollider);
  background = map.Remap(background);
  currLerp = {};
}

void Option::SetItemProperties(bool hasAudio, bool hasImage, bool hasText, ItemCase optionCase) {
  if (!item) return;
  if (hasAudio) {
    if (!hasImage && !hasText && image)
      if (Object* icon = audioIcon.get()) icon->SetActive(true);
    // An item without a sound leaves the click's clip as it was.
    if (item->audioFile)
      if (EffectsOnClick* click = onClick.get()) click->audioClip = item->audioFile;
  }
  if (hasImage && item->image)
    if (SpriteRenderer* pic = image.get()) {
      pic->sprite = item->image;
      pic->object().SetActive(true);
    }
  if (hasText && !item->text.empty())
    if (TextMesh* text = textMesh.get()) {
      text->text = GameUtils::GetCase(item->text, optionCase);
      text->object().SetActive(true);
      if (Object* plate = background.get()) {
        // Measured before the font is switched.
        const float half = text->HalfExtentX();
        const float ownScale = object().localScale().x;
        // The plate inherits the option's scale, so dividing cancels it: a half width of 1.2 at
        // scale 0.8 gives 3. Short words keep the plate's scale, and a zero scale must not divide.
        if (half > 0.5f && ownScale != 0) {
          Vec3 s = plate->localScale();
          plate->SetLocalScale({2 * half / ownScale, s.y, s.z});
        }
      }
      if (!GameUtils::defaultFont.empty()) text->font = GameUtils::defaultFont;
    }
}

RoutineRef Option::Glide(Object* moving, Vec3 destination, float duration, bool accumulate) {
  Ref<Object> self = object().SelfRef();
  Ref<Object> mover = moving ? moving->SelfRef() : Ref<Object>();
  const Vec3 start = moving ? moving->position() : Vec3{};
  // Refs are captured instead of pointers, so an object destroyed during the glide is skipped.
  // Each step places this option; the moving object is placed once t reaches 1.
  auto apply = [self, mover, start, destination](float t) {
    if (Object* o = self.get()) o->SetPosition(Vec3::Lerp(start, destination, t));
    if (t >= 1)
      if (Object* m = mover.get()) m->SetPosition(destination);
  };
  TweenOptions options{duration, Ease::Linear, accumulate, [] { return GameUtils::gamePaused; }};
  return StartRoutine(Tween(std::move(options), apply));
}

RoutineRef Option::LerpPosition(Object* moving, Vec3 destination, float duration) {
  return Glide(moving, destination, duration, false);
}

RoutineRef Option::LocalLerpPosition(Object* moving, Vec3 destination, float duration) {
  return Glide(moving, destination, duration, true);
}

namespace {
Routine FollowOnto(float delay, Ref<Object> mover, Ref<Object> target, float duration) {
  if (delay > 0) co_await WaitSeconds{delay};
  Object* m = mover.get();
  if (!m) co_return;
  // Read after the delay, so a move made while waiting counts.
  const Vec3 start = m->position();
  const double begin = Engine::Current()->time();
  while (true) {
    // Both are looked up again after each wait, since either may be gone by then.
    m = mover.get();
    Object* t = target.get();
    if (!m || !t) co_return;
    // With a duration of 0.5, 0.2 seconds in gives 0.4. A zero duration lands at once.
    float f = duration > 0 ? static_cast<float>((Engine::Current()->time() - begin) / duration) : 1.f;
    if (f >= 1) {
      m->SetPosition(t->position());
      co_return;
    }
    m->SetPosition(Vec3::Lerp(start, t->position(), f));
    co_await FixedTick{};
  }
}
}  // namespace

RoutineRef Option::lerpObject(float delay, Object* moving, Object* destination, float duration) {
  return StartRoutine(FollowOnto(delay, moving ? moving->SelfRef() : Ref<Object>(),
                                 destination ? destination->SelfRef() : Ref<Object>(), duration));
}

}  // namespace Marblemoor
