/*
 * Builds the pieces of a layered rig: sprite children that share one square canvas, a face with
 * eyes and lids, and the clips that move them. Pixel positions go through At, so a part lines up
 * with the others when it is given the same height. AddFace hangs pictures and markers under the
 * body and wires them into EyeControls. The clips find their objects by path, so "rig/lids" in
 * EyeLayer relies on the name AddFace gives the lids.
 */
#include "audio/characters/rig_layouts.h"
#include "audio/characters/rigs.h"

#include "audio/characters/check_state.h"
#include "audio/characters/eye_controls.h"
#include "platform/image.h"
#include "platform/renderer2d.h"

namespace Marblemoor::rig {

using namespace platform;

Vec3 At(float px, float py, float height, float z) {
  // The canvas centre maps to the origin and y flips: at height 3, pixel (256, 120) becomes x 0, y
  // (0.5 - 0.234) * 3 = 0.80.
  return {(px / kCanvas - 0.5f) * height, (0.5f - py / kCanvas) * height, z};
}

Object* Part(Object* parent, const std::string& name, const std::string& picture, float height, float z) {
  Object* o = parent->engine().CreateObject(name, parent);
  o->SetLocalPosition({0, 0, z});
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = LoadSpriteResource(picture, static_cast<int>(kCanvas));
  r->size = {height, height};
  return o;
}

Object* PivotedPart(Object* parent, const std::string& name, const std::string& picture, float height, float z,
                    float px, float py) {
  Object* o = Part(parent, name, picture, height, z);
  o->SetLocalPosition(At(px, py, height, z));
  auto* r = o->GetComponent<SpriteRenderer>();
  // Moving the object and the pivot to the same pixel leaves the picture where it was on the
  // canvas. The sprite is copied first, so the loaded one keeps its own pivot; with no picture
  // there is nothing to adjust.
  if (r->sprite) {
    auto pivoted = std::make_shared<Sprite>(*r->sprite);
    pivoted->pivot = {px / kCanvas, (kCanvas - py) / kCanvas};
    r->sprite = pivoted;
  }
  return o;
}

// Smaller z lies in front: eyes at -0.002, pupils at -0.003, lids at -0.004, so closed lids cover
// both.
void AddFace(Object* root, Object* body, const std::string& art, float height) {
  const FaceLayout* f = Face(art);
  if (!f) return;
  Engine& e = root->engine();
  const std::string dir = "Characters/" + art + "/";
  Part(body, "eyes", dir + "eyes", height, -0.002f);
  // How far a pupil may travel inside its eye, in world units.
  const float travel = (f->eyeRx - f->pupil - 5) / kCanvas * height;
  auto* eyes = root->AddComponent<EyeControls>();
  auto side = [&](const char* name, float x, Ref<Object>& eyeRef, Ref<Object>& pupilRef,
                  std::vector<Ref<EyeRenderer>>& renderers) {
    Object* ball = e.CreateObject(std::string(name) + "Ball", body);
    ball->SetLocalPosition({0, 0, -0.003f});
    auto* r = ball->AddComponent<EyeRenderer>();
    r->sprite = LoadSpriteResource(dir + (x == f->leftX ? "pupilLeft" : "pupilRight"), static_cast<int>(kCanvas));
    r->size = {height, height};
    r->travel = travel;
    renderers.push_back(MakeRef(r));
    Object* eye = e.CreateObject(std::string(name) + "Eye", body);
    eye->SetLocalPosition(At(x, f->eyeY, height));
    Object* pupil = e.CreateObject(std::string(name) + "Pupil", eye);
    eyeRef = eye->SelfRef();
    pupilRef = pupil->SelfRef();
  };
  side("left", f->leftX, eyes->leftEye, eyes->leftPupil, eyes->leftEyeRenderers);
  side("right", f->rightX, eyes->rightEye, eyes->rightPupil, eyes->rightEyeRenderers);
  // Scales a full travel to 1, matching lookRange. With an eye half-width of 40, a pupil of 15 and
  // height 3, travel is 20 / 512 * 3 = 0.117 and the scale about 8.5. The fallback avoids dividing
  // by zero.
  eyes->lookScale = travel > 0 ? 1 / travel : 1;
  eyes->lookRange = 1;
  eyes->minimumBlinkInterval = 2.5f;
  eyes->randomBlinkInterval = {0, 2};

  // The lids scale about the top of the eyes: at rest a sliver, in a blink
  // the whole eye.
  Object* lids = PivotedPart(body, "lids", dir + "lids", height, -0.004f, kCanvas / 2, f->eyeTop);
  // The blink clip's peak key of 50 belongs to this value: 0.02 * 50 = 1, the full lids. Change
  // them together.
  lids->SetLocalScale({1, 0.02f, 1});
}

std::shared_ptr<AnimClip> Clip(std::string name, float length, bool loop, std::vector<AnimTrack> tracks) {
  auto c = std::make_shared<AnimClip>();
  c->name = std::move(name);
  c->length = length;
  c->loop = loop;
  c->tracks = std::move(tracks);
  return c;
}

AnimLayer EyeLayer() {
  AnimLayer l;
  l.name = "Eye Layer";
  l.defaultWeight = 0;
  // Sampled 20 times a second: five pictures make a blink, and a window
  // redraws only for those.
  auto blink = Clip("blink", 0.22f, false, {{"rig/lids", AnimProperty::ScaleY, {{0, 1}, {0.07f, 50}, {0.14f, 50}, {0.22f, 1}}}});
  blink->sampleRate = 20;
  l.states = {{"Open", nullptr, 1, {}}, {"Blink", blink, 1, {}}};
  // Blink needs its trigger to start, but returns to Open without a condition once the clip has
  // run through.
  l.transitions = {{"Open", "Blink", {{"Blink", AnimCondition::Mode::If}}}, {"Blink", "Open", {}, true, 1}};
  return l;
}

std::shared_ptr<AnimClip> MouthCycle(std::string name, const std::vector<int>& shapes, float hold) {
  AnimTrack t{"mouthControl", AnimProperty::ScaleY, {}};
  for (size_t i = 0; i < shapes.size(); ++i) {
    const float at = static_cast<float>(i) * hold;
    // Shape 0 is stored as scale 1, so the controller's scale never reaches zero.
    const float v = static_cast<float>(shapes[i] + 1);
    t.keys.push_back({at, v});
    // A second key at 98% of the hold keeps the value flat, leaving a short ramp to the next
    // shape. With hold 0.18, shape 3 stays at 4 from 0 to 0.176.
    t.keys.push_back({at + hold * 0.98f, v});
  }
  return Clip(std::move(name), hold * static_cast<float>(shapes.size()), true, {t});
}

}  // namespace Marblemoor::rig
