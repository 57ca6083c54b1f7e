/*
 * Plays the move from one hiding place to the next as a timed routine on the one live controller.
 * Awake measures the screen and parks the next spot and jar one screen to the right.
 * MoveToNextCave starts Transition, which lights the scene and triggers Reginald's animations,
 * then hands over to Slide unless the series is complete. Slide moves the controller's own object
 * left, copies the new place onto the current spot and jumps back to zero, so the same two spots
 * serve again.
 */
#include "audio/backgrounds/background_controller.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/log.h"
#include "platform/random.h"

namespace Lumora::phonemes {

using namespace platform;

namespace {
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
void Show(const Ref<Object>& o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

BackgroundController::BackgroundController() {
  RegisterMethod("MoveToNextCave", [] { MoveToNextCave(); });
}

// Scene references are remapped one by one, so a new Ref field needs its own line here.
// hideOptions holds only sprites, offsets and tints and needs none.
void BackgroundController::OnCloned(const CloneMap& map) {
  currHideSpot = map.Remap(currHideSpot);
  nextHideSpot = map.Remap(nextHideSpot);
  currJar = map.Remap(currJar);
  nextJar = map.Remap(nextJar);
  reginald = map.Remap(reginald);
  reginaldAnim = map.Remap(reginaldAnim);
  for (auto& r : reginaldRenderers) r = map.Remap(r);
  parallax = map.Remap(parallax);
  jarEffect = map.Remap(jarEffect);
  revealEffect = map.Remap(revealEffect);
}

// An index outside hideOptions, as with an empty list, falls back to the scene-wide tint.
Color BackgroundController::Light(int option) const {
  return option >= 0 && option < static_cast<int>(hideOptions.size()) ? hideOptions[option].lightTint : lightTint;
}
Color BackgroundController::Dark(int option) const {
  return option >= 0 && option < static_cast<int>(hideOptions.size()) ? hideOptions[option].darkTint : darkTint;
}

// Points into the material's own layer vector, so it is fetched anew at each use; adding layers
// could leave a kept pointer dangling.
Marblemoor::TextureLayer* BackgroundController::FirstLayer() const {
  if (!parallax || parallax->layers.empty()) return nullptr;
  Marblemoor::LayeredMaterial* m = parallax->Material();
  return m ? m->Layer(parallax->layers[0].name) : nullptr;
}

void BackgroundController::TintScene(Color c) {
  if (parallax)
    if (Marblemoor::LayeredMaterial* m = parallax->Material()) m->SetColor("_Tint", c);
  for (auto& r : reginaldRenderers)
    if (r) r->color = c;
}

void BackgroundController::Awake() {
  totalTransitionTime = pauseBeforeFlash + pauseBeforeReveal + pauseAfterReveal + lerpTime;
  // Reginald is resolved before his animator, because the animator is looked up on his object.
  if (!reginald)
    if (Object* r = object().FindDescendant("Reginald")) reginald = r->SelfRef();
  if (!reginaldAnim && reginald)
    if (auto* a = reginald->GetComponent<Animator>()) reginaldAnim = MakeRef(a);
  Camera* cam = Camera::main();
  lerpDist = cam ? 2 * cam->orthographicSize * cam->aspect() : 0;
  // The time left for running once he is out: 2.5 - 1.0 = 1.5 s by default. A zero or negative
  // rest leaves runSpeed unset.
  const float runTime = pauseAfterReveal - reggieRevealTime;
  if (reginaldAnim && runTime > 0) reginaldAnim->SetFloat("runSpeed", lerpDist / runTime);
  if (currHideSpot && nextHideSpot)
    nextHideSpot->object().SetPosition(currHideSpot->object().position() + Vec3{lerpDist, 0, 0});
  if (currJar && nextJar) nextJar->SetPosition(currJar->position() + Vec3{lerpDist, 0, 0});
  offset = {-lerpDist, 0, 0};
  scaleFactor = 0;
  if (parallax && lerpTime > 0) {
    auto* quad = parallax->rend ? dynamic_cast<Marblemoor::LayeredQuad*>(parallax->rend.get()) : nullptr;
    const Marblemoor::TextureLayer* first = FirstLayer();
    const float width = quad ? quad->size.x * quad->object().lossyScale().x : 0;
    // Texture offset per second that keeps the first layer level with the slide. A 17.78 wide quad
    // at scale 1 on a 17.78 wide screen gives (1 / 17.78) * (17.78 / 1.5), about 0.67 a second, so
    // one whole repeat per slide.
    if (first && width != 0) scaleFactor = (first->scale.x / width) * (lerpDist / lerpTime);
  }
  TintScene(darkTint);
  if (nextHideSpot) nextHideSpot->color = Dark(currHideIndex);
  if (currHideSpot) currHideSpot->color = Dark(nextHideIndex);
  instance = this;
}

void BackgroundController::OnDestroy() {
  // A controller that woke later may have taken over the instance, so only its own entry is
  // cleared.
  if (instance == this) instance = nullptr;
}

void BackgroundController::MoveToNextCave() {
  if (!instance) return;
  if (instance->Moving()) {
    Log::Warning("MoveToNextCave: a transition is already under way");
    return;
  }
  instance->transition_ = instance->StartRoutine(instance->Transition());
}

Routine BackgroundController::Transition() {
  Show(jarEffect, true);
  co_await WaitSeconds{pauseBeforeFlash};
  // Off and on again, so the flash plays again on every transition.
  Show(revealEffect, false);
  Show(revealEffect, true);
  TintScene(lightTint);
  if (nextHideSpot) nextHideSpot->color = Light(currHideIndex);
  if (currHideSpot) currHideSpot->color = Light(nextHideIndex);
  co_await WaitSeconds{pauseBeforeReveal};
  if (reginaldAnim) reginaldAnim->SetTrigger("reveal");
  // Tested before gameComplete, so it wins when both are set. The routine ends here without hiding
  // Reginald or sliding.
  if (seriesComplete) {
    if (reginaldAnim) reginaldAnim->SetBool("seriesComplete", true);
    co_return;
  }
  if (gameComplete) {
    if (reginaldAnim) reginaldAnim->SetBool("gameComplete", true);
    co_await WaitSeconds{pauseAfterReveal + reggieDanceTime};
    if (reginaldAnim) reginaldAnim->SetTrigger("hide");
    // Cleared once the dance is over, so the next transition is an ordinary one unless the flag is
    // set again.
    gameComplete = false;
    if (reginaldAnim) reginaldAnim->SetBool("gameComplete", false);
    co_await Slide();
    co_return;
  }
  co_await WaitSeconds{pauseAfterReveal};
  if (reginaldAnim) reginaldAnim->SetTrigger("hide");
  co_await Slide();
}

void BackgroundController::PlaceReginald(const Ref<SpriteRenderer>& spot, int option) {
  if (!reginald || !spot || option < 0 || option >= static_cast<int>(hideOptions.size())) return;
  reginald->SetPosition(spot->object().position() + hideOptions[option].reggiePosition);
}

void BackgroundController::TintSpots(float t) {
  if (currHideSpot) currHideSpot->color = Mix(Light(currHideIndex), Dark(currHideIndex), t);
  if (nextHideSpot) nextHideSpot->color = Mix(Light(nextHideIndex), Dark(nextHideIndex), t);
}

Routine BackgroundController::Slide() {
  const int n = static_cast<int>(hideOptions.size());
  if (n > 1) {
    // Draws from one fewer than n and steps over the current index: with 3 options and index 1, a
    // draw of 0 stays 0 and a draw of 1 becomes 2.
    int pick = Random::Range(0, n - 1);
    if (pick >= currHideIndex) ++pick;  // uniform among the others
    nextHideIndex = pick;
  } else {
    nextHideIndex = currHideIndex;
  }
  if (nextHideSpot && nextHideIndex >= 0 && nextHideIndex < n) nextHideSpot->sprite = hideOptions[nextHideIndex].sprite;
  PlaceReginald(nextHideSpot, nextHideIndex);
  if (reginaldAnim && nextHideIndex >= 0 && nextHideIndex < n)
    reginaldAnim->SetFloat("hideHeight", hideOptions[nextHideIndex].reggieStanding ? 1.f : 0.f);

  const double start = engine().time();
  Object& self = object();
  for (;;) {
    const float elapsed = static_cast<float>(engine().time() - start);
    masterLerp = lerpTime > 0 ? std::clamp(elapsed / lerpTime, 0.f, 1.f) : 1.f;
    self.SetLocalPosition(Vec3::Lerp({0, 0, self.localPosition().z}, offset + Vec3{0, 0, self.localPosition().z}, masterLerp));
    TintScene(Mix(lightTint, darkTint, masterLerp));
    // Adds this frame's share to the offset already reached, so scrolling carries on from slide to
    // slide. The frame that completes the slide adds nothing.
    if (parallax && masterLerp < 1) {
      if (const Marblemoor::TextureLayer* first = FirstLayer())
        parallax->SetParallax(first->offset.x + scaleFactor * engine().deltaTime(), 0);
    }
    TintSpots(masterLerp);
    // Tested after the frame is applied, so the end position and dark tints are always set, even
    // when lerpTime is 0.
    if (elapsed >= lerpTime) break;
    co_await NextFrame{};
  }
  Show(jarEffect, false);
  // The jump back goes unseen because the current spot takes over the sprite, index, tint and
  // Reginald in the same frame, with no wait in between.
  self.SetLocalPosition({0, 0, self.localPosition().z});
  if (currHideSpot && nextHideSpot) currHideSpot->sprite = nextHideSpot->sprite;
  currHideIndex = nextHideIndex;
  if (currHideSpot) currHideSpot->color = Dark(currHideIndex);
  PlaceReginald(currHideSpot, currHideIndex);
}

}  // namespace Lumora::phonemes
