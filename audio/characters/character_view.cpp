/*
 * Draws a world character into a canvas rectangle by way of a private, inactive camera. Paint
 * moves that camera onto the subject, lets the enabled renderers draw into a temporary list as if
 * for the whole canvas, then scales the list into the rectangle. It also stores the rectangle, and
 * ToWorld runs the same mapping backwards, so its answer fits the picture last painted.
 */
#include "audio/characters/character_view.h"

#include <algorithm>

#include "platform/renderer2d.h"

namespace Marblemoor {

using namespace platform;

void CharacterView::Awake() {
  // Inactive, so it never becomes the world's main camera; its mapping is
  // plain arithmetic on its position.
  Object* o = engine().CreateObject("viewCamera", &object());
  o->SetActive(false);
  camera_ = MakeRef(o->AddComponent<Camera>());
}

void CharacterView::OnEnable() {
  if (subjectFollowsView)
    if (Object* s = subject.get()) s->SetActive(true);
}

void CharacterView::OnDisable() {
  if (subjectFollowsView)
    if (Object* s = subject.get()) s->SetActive(false);
}

Vec3 CharacterView::ToWorld(Vec2 q) const {
  Camera* cam = camera_.get();
  if (!cam || lastRect_.h <= 0) return {};
  // Undoes Paint's scaling: with a rectangle half the canvas height k is 0.5, so a point 50 units
  // right of the rectangle's centre becomes one 100 units right of the canvas centre.
  const float k = lastRect_.h / kCanvasHeight;
  const Vec2 c = lastRect_.Center();
  return cam->ScreenToWorld({(q.x - c.x) / k + kCanvasWidth / 2, (q.y - c.y) / k + kCanvasHeight / 2, 0});
}

void CharacterView::Paint(DrawList& out, const Rect& r, Color tint) const {
  Object* s = subject.get();
  if (!s || !s->activeInHierarchy() || r.h <= 0) return;
  Camera* cam = camera_.get();
  if (!cam) return;
  const Vec3 focus = s->position() + Vec3{focusOffset.x, focusOffset.y, 0};
  cam->object().SetPosition(focus);
  cam->orthographicSize = worldHeight / 2;
  std::vector<Renderer2D*> renderers = s->GetComponentsInChildren<Renderer2D>();
  renderers.erase(std::remove_if(renderers.begin(), renderers.end(), [](Renderer2D* x) { return !x->enabled(); }),
                  renderers.end());
  // Farthest first, then sorting order; the tree order breaks ties.
  std::stable_sort(renderers.begin(), renderers.end(), [](Renderer2D* a, Renderer2D* b) {
    const float za = a->object().position().z, zb = b->object().position().z;
    if (za != zb) return za > zb;
    return a->sortingOrder < b->sortingOrder;
  });
  DrawList local;
  for (Renderer2D* x : renderers) x->PaintWorld(local, *cam);
  lastRect_ = r;
  // Height alone sets the scale, for both axes, so the picture keeps its proportions whatever the
  // rectangle's width.
  const float k = r.h / kCanvasHeight;
  const Vec2 centre = r.Center();
  for (DrawCmd& c : local.cmds) {
    c.dst = {centre.x + (c.dst.x - kCanvasWidth / 2) * k, centre.y + (c.dst.y - kCanvasHeight / 2) * k, c.dst.w * k,
             c.dst.h * k};
    c.fontSize *= k;
    c.radius *= k;
    c.outlineWidth *= k;
    // The graphic's own colour and the caller's tint both multiply, alpha too: 0.5 and 0.5 leave a
    // quarter.
    c.color = {c.color.r * color.r * tint.r, c.color.g * color.g * tint.g, c.color.b * color.b * tint.b,
               c.color.a * color.a * tint.a};
    out.cmds.push_back(std::move(c));
  }
}

}  // namespace Marblemoor
