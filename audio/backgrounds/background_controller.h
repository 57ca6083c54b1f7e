#pragma once
// The hiding-place transition: a jar glows, a flash lights the scene,
// Reginald is revealed, he runs off (or dances at the end of a game, or
// stays out at the end of a series), and the whole scene slides one screen
// to the left to the next hiding place while the light fades from bright
// to dark. The background's texture layers scroll with the slide through
// its Parallax, so the far layers move less than the near ones.
#include <memory>
#include <vector>

#include "audio/backgrounds/parallax.h"
#include "platform/animator.h"
#include "platform/renderer2d.h"

namespace Lumora::phonemes {

struct HideOption {
  std::shared_ptr<const platform::Sprite> sprite;  // the hiding place
  platform::Vec3 reggiePosition{0, 0, 0};          // Reginald's offset from the spot
  bool reggieStanding = false;
  platform::Color lightTint, darkTint;
};

class BackgroundController : public platform::ComponentOf<BackgroundController> {
 public:
  float pauseBeforeFlash = 1.0f;
  float pauseBeforeReveal = 0.5f;
  float pauseAfterReveal = 2.5f;
  float reggieRevealTime = 1.0f;
  float reggieDanceTime = 3.0f;
  float lerpTime = 1.5f;
  float totalTransitionTime = 0;  // computed
  bool seriesComplete = false;
  bool gameComplete = false;
  platform::Ref<platform::SpriteRenderer> currHideSpot, nextHideSpot;
  int currHideIndex = 0, nextHideIndex = 0;
  platform::Ref<platform::Object> currJar, nextJar;
  platform::Ref<platform::Object> reginald;       // child "Reginald" if unset
  platform::Ref<platform::Animator> reginaldAnim;  // his animator if unset
  std::vector<platform::Ref<platform::Renderer2D>> reginaldRenderers;  // "_Color": their tint
  platform::Color lightTint, darkTint;
  platform::Ref<Marblemoor::Parallax> parallax;
  std::vector<HideOption> hideOptions;
  platform::Ref<platform::Object> jarEffect, revealEffect;
  // Computed.
  float lerpDist = 0;
  platform::Vec3 offset{};
  float scaleFactor = 0;
  float masterLerp = 0;

  static inline BackgroundController* instance = nullptr;

  BackgroundController();
  // Runs the transition on the live instance (nothing when there is none).
  static void MoveToNextCave();
  // True while a transition is under way.
  bool Moving() const { return transition_.Running(); }

  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  platform::Routine Transition();
  platform::Routine Slide();
  // The texture layer that moves at the full rate (the parallax's first).
  Marblemoor::TextureLayer* FirstLayer() const;
  void TintScene(platform::Color c);
  void TintSpots(float t);
  platform::Color Light(int option) const;
  platform::Color Dark(int option) const;
  void PlaceReginald(const platform::Ref<platform::SpriteRenderer>& spot, int option);
  platform::RoutineRef transition_;
};

}  // namespace Lumora::phonemes
