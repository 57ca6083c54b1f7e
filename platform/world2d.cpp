/*
 * Drives the 2-D world from three entry points: Pointer handles input, Animate advances the frame
 * and PaintWorld draws it. Components are not registered here; the passes look them up in the
 * engine and skip those that are not active or live. State kept between calls is the pointer, the
 * pressed area and the last known overlaps, with areas held through Ref so that one destroyed
 * meanwhile reads as null. Camera::main() supplies the mapping between canvas and world.
 */
#include "platform/world2d.h"

#include <algorithm>

#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/particles.h"
#include "platform/renderer2d.h"
#include "platform/touch_area.h"

namespace platform {

namespace {
// Collects the handlers before calling any, because a handler may add or remove components and
// disturb the list being walked. Each one is checked again just before its call, so a handler
// destroyed or disabled by an earlier one is skipped.
template <class Fn>
void EachHandler(TouchArea2D& area, Fn fn) {
  std::vector<Ref<Component>> handlers;
  for (auto& c : area.object().components())
    if (dynamic_cast<TouchHandler*>(c.get())) handlers.push_back(MakeRef(c.get()));
  for (auto& h : handlers)
    if (Component* c = h.get(); c && c->IsActiveAndEnabled()) fn(*dynamic_cast<TouchHandler*>(c));
}
}  // namespace

World2D* World2D::Install(Engine& engine, UISystem& ui) {
  World2D* w = Of(engine);
  if (!w) w = engine.AddSystem(std::make_unique<World2D>(engine));
  ui.SetWorldLayer(w);
  return w;
}

Vec3 World2D::PointerWorld(float z) const {
  Camera* cam = Camera::main();
  if (!cam) return {pointer_.x, pointer_.y, z};
  return cam->ScreenToWorld({pointer_.x, pointer_.y, z});
}

TouchArea2D* World2D::HitTest(Vec2 screen) const {
  Camera* cam = Camera::main();
  if (!cam) return nullptr;
  Vec3 w = cam->ScreenToWorld({screen.x, screen.y, 0});
  TouchArea2D* best = nullptr;
  float bestZ = 0;
  for (TouchArea2D* a : engine_.FindAllOfType<TouchArea2D>()) {
    if (!a->Live() || !a->Contains({w.x, w.y})) continue;
    float z = a->object().position().z;
    // Smaller z is nearer, and on a tie the later area in lookup order wins: depths 2, 1, 1 pick
    // the third.
    if (!best || z <= bestZ) {
      best = a;
      bestZ = z;
    }
  }
  return best;
}

void World2D::Pointer(const InputEvent& e, bool overUi) {
  pointer_ = e.position;
  switch (e.kind) {
    case InputEvent::Kind::PointerDown: {
      held_ = true;
      pressed_.reset();
      // A press that starts over the UI leaves pressed_ empty, so its release reaches no area.
      if (overUi) break;
      if (TouchArea2D* a = HitTest(e.position)) {
        pressed_ = MakeRef(a);
        EachHandler(*a, [](TouchHandler& h) { h.OnTouchPress(); });
      }
      break;
    }
    case InputEvent::Kind::PointerUp: {
      held_ = false;
      TouchArea2D* a = pressed_.get();
      // Cleared before the handlers run, so pressed() is already null inside OnTouchRelease. The
      // release goes to the area that took the press, wherever the pointer is now.
      pressed_.reset();
      if (a) EachHandler(*a, [](TouchHandler& h) { h.OnTouchRelease(); });
      break;
    }
    default: break;
  }
}

void World2D::Animate() {
  float dt = engine_.deltaTime();
  for (Animator* a : engine_.FindAllOfType<Animator>())
    if (a->IsActiveAndEnabled()) a->Step(dt);
  for (ParticleEffect* p : engine_.FindAllOfType<ParticleEffect>())
    if (p->IsActiveAndEnabled()) p->Step(dt);
  // Runs last so that overlaps are judged on positions after this step's animation.
  UpdateOverlaps();
}

bool World2D::Animating() const {
  for (Animator* a : engine_.FindAllOfType<Animator>())
    if (a->IsActiveAndEnabled() && a->Moving()) return true;
  for (ParticleEffect* p : engine_.FindAllOfType<ParticleEffect>())
    if (p->IsActiveAndEnabled() && p->IsPlaying()) return true;
  return false;
}

void World2D::UpdateOverlaps() {
  std::vector<TouchArea2D*> areas;
  for (TouchArea2D* a : engine_.FindAllOfType<TouchArea2D>())
    if (a->Live()) areas.push_back(a);
  // The tag and trigger flag are copied so an exit can still describe a side whose area is gone.
  auto side = [](TouchArea2D* t) { return Side{MakeRef(t), t, t->object().tag(), t->isTrigger}; };
  std::vector<Overlap> now;
  for (size_t i = 0; i < areas.size(); ++i)
    for (size_t j = i + 1; j < areas.size(); ++j) {
      TouchArea2D* a = areas[i];
      TouchArea2D* b = areas[j];
      // Pairs keep creation order (the order of the lookup), so the
      // notifications come in the same order in every build.
      if ((a->isTrigger || b->isTrigger) && a->IsTouching(*b)) {
        now.push_back({side(a), side(b)});
      }
    }
  auto same = [](const Overlap& x, const Overlap& y) { return x.a.raw == y.a.raw && x.b.raw == y.b.raw; };
  auto contact = [](const Side& s) { return Contact{s.area.get(), s.tag, s.trigger}; };
  auto tell = [&](const Side& to, const Side& other, bool enter) {
    TouchArea2D* t = to.area.get();
    if (!t) return;
    Contact c = contact(other);
    EachHandler(*t, [&](TouchHandler& h) { enter ? h.OnOverlapEnter(c) : h.OnOverlapExit(c); });
  };
  // Exits first (the pair came apart, or a side was disabled or destroyed),
  // then enters.
  std::vector<Overlap> before = std::move(overlaps_);
  overlaps_.clear();
  for (auto& o : before) {
    // An address may be reused by a new area, so equal raw pointers count only while both old refs
    // still hold.
    bool alive = o.a.area && o.b.area;
    if (alive && std::any_of(now.begin(), now.end(), [&](const Overlap& n) { return same(n, o); })) continue;
    tell(o.a, o.b, false);
    tell(o.b, o.a, false);
  }
  for (auto& n : now) {
    bool known = std::any_of(before.begin(), before.end(),
                             [&](const Overlap& o) { return o.a.area && o.b.area && same(n, o); });
    overlaps_.push_back(n);
    if (known) continue;
    tell(n.a, n.b, true);
    tell(n.b, n.a, true);
  }
}

void World2D::PaintWorld(DrawList& out) const {
  Camera* cam = Camera::main();
  if (!cam) return;
  if (cam->background.a > 0) {
    DrawCmd bg;
    bg.dst = {0, 0, 1920, 1080};
    bg.color = cam->background;
    out.cmds.push_back(bg);
  }
  std::vector<Renderer2D*> rs;
  for (Renderer2D* r : engine_.FindAllOfType<Renderer2D>())
    if (r->IsActiveAndEnabled()) rs.push_back(r);
  // Farther objects (larger z) are painted first; ties go by sortingOrder, then keep lookup order,
  // so equal frames give equal lists.
  std::stable_sort(rs.begin(), rs.end(), [](Renderer2D* a, Renderer2D* b) {
    float za = a->object().position().z, zb = b->object().position().z;
    if (za != zb) return za > zb;
    return a->sortingOrder < b->sortingOrder;
  });
  for (Renderer2D* r : rs) r->PaintWorld(out, *cam);
}

}  // namespace platform
