#include "rewards/money_move_animation.h"

#include <algorithm>

#include "platform/ui.h"
#include "rewards/reward_count.h"
#include "rewards/top_bar.h"
#include "rewards/ui_sparks.h"

namespace Marblemoor {

using namespace platform;

namespace {
Vec2 CentreOf(const Object& o) {
  const RectTransform* rt = RectTransform::Of(o);
  return rt ? rt->CanvasRect().Center() : Vec2{};
}

// Moves a canvas object so that its rectangle's centre stands at a point.
void CentreAt(Object& o, Vec2 point) {
  if (RectTransform* rt = RectTransform::Of(o)) rt->anchoredPosition = rt->anchoredPosition + (point - CentreOf(o));
}
}  // namespace

void MoneyMoveAnimation::OnCloned(const CloneMap& map) {
  marbleAnimation = map.Remap(marbleAnimation);
  finalPosition = map.Remap(finalPosition);
  startingTransform = map.Remap(startingTransform);
  marbleParticles = map.Remap(marbleParticles);
  chest = map.Remap(chest);
  flying_ = false;
}

void MoneyMoveAnimation::Awake() {
  if (!instance) instance = MakeRef(this);
  if (instance.get() != this) return;
  RewardCount::stopMarbleParticles = [] {
    if (MoneyMoveAnimation* m = instance.get()) m->StopMarbleParticles();
  };
}

void MoneyMoveAnimation::OnDestroy() {
  if (instance.get() != this) return;
  instance = {};
  RewardCount::stopMarbleParticles = nullptr;
}

float MoneyMoveAnimation::SmoothStep(float t) {
  t = std::clamp(t, 0.f, 1.f);
  return t * t * (3 - 2 * t);
}

Object* MoneyMoveAnimation::Target() const {
  if (finalPosition) return finalPosition.get();
  TopBar* bar = TopBar::instance.get();
  Object* counter = bar ? bar->marbles.get() : nullptr;
  if (!counter) return nullptr;
  Object* icon = counter->FindChild("marbleIcon");
  return icon ? icon : counter;
}

void MoneyMoveAnimation::FinalMove() {
  Object* marbles = marbleAnimation.get();
  if (!marbles || flying_) return;
  if (Object* start = startingTransform.get()) CentreAt(*marbles, CentreOf(*start));
  marbles->SetLocalScale({1, 1, 1});
  marbles->SetActive(true);
  flying_ = true;
  StartRoutine(Move());
  StartRoutine(Shrink());
}

// From where the Marbles stand to the counter, eased in and out; hidden on
// the first frame after they arrive.
Routine MoneyMoveAnimation::Move() {
  Object* target = Target();
  const Vec2 from = CentreOf(*marbleAnimation);
  const Vec2 to = target ? CentreOf(*target) : from;
  float t = 0;
  while (true) {
    co_await NextFrame{};
    Object* marbles = marbleAnimation.get();
    if (!marbles) co_return;
    if (t >= 1) {
      marbles->SetActive(false);
      flying_ = false;
      co_return;
    }
    t += engine().deltaTime() * timeMultiplier;
    CentreAt(*marbles, from + (to - from) * SmoothStep(t));
  }
}

// From the Marbles' scale to half of it; the sparkles start once the shrink
// is a fifth of the way.
Routine MoneyMoveAnimation::Shrink() {
  const Vec3 from = marbleAnimation->localScale();
  const Vec3 to{0.5f, 0.5f, 0};
  float t = 0;
  bool sparkled = false;  // once a flight: the counter may stop them before the shrink ends
  while (t < 1) {
    co_await NextFrame{};
    Object* marbles = marbleAnimation.get();
    if (!marbles) co_return;
    t += engine().deltaTime() * shrinkMultiplier;
    marbles->SetLocalScale(Vec3::Lerp(from, to, SmoothStep(t)));
    if (t > 0.2f && !sparkled) {
      sparkled = true;
      if (UiSparks* sparks = marbleParticles.get(); sparks && !sparks->emitting()) sparks->Play();
    }
  }
}

void MoneyMoveAnimation::StopMarbleParticles() {
  UiSparks* sparks = marbleParticles.get();
  if (!sparks || !sparks->emitting()) return;
  StartRoutine(StopParticlesThenDisappear());
}

Routine MoneyMoveAnimation::StopParticlesThenDisappear() {
  if (UiSparks* sparks = marbleParticles.get()) sparks->StopEmitting();
  co_await WaitSeconds{1};
  if (Object* c = chest.get()) c->SetActive(false);
}

}  // namespace Marblemoor
