// The scene "Caves": Reginald's hiding places in a layered cave.
#include "audio/backgrounds/background_controller.h"
#include "audio/backgrounds/layered_material.h"
#include "audio/backgrounds/parallax.h"
#include "audio/backgrounds/reginald.h"
#include "audio/backgrounds/seek_on_tap.h"
#include "audio/characters/rigs.h"
#include "platform/camera.h"
#include "platform/image.h"
#include "platform/particles.h"
#include "platform/touch_area.h"
#include "shell/page_visit.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using Lumora::phonemes::BackgroundController;
using Lumora::phonemes::HideOption;

namespace {
// Height of the cave floor; spots, jars and Reginald are placed relative to it, so changing it
// moves them together.
constexpr float kGround = -2.9f;
const Color kLight{1, 1, 1, 1};
const Color kDark{0.36f, 0.32f, 0.52f, 1};

std::shared_ptr<const Sprite> Art(const std::string& path, int side) { return LoadSpriteResource(path, side); }

Object* Spot(Engine& e, Object* parent, const std::string& name, Vec3 at) {
  Object* o = e.CreateObject(name, parent);
  o->SetLocalPosition(at);
  auto* r = o->AddComponent<SpriteRenderer>();
  r->size = {4.4f, 4.4f};
  return o;
}

}  // namespace

// Builds the cave into the given scene, and needs a current engine. The moving things hang under
// one root that carries the BackgroundController, while camera, backdrop and fireflies stay
// outside it and so keep still during a slide.
void BuildCavesStage(Scene& scene) {
  Engine& e = *Engine::Current();
  Object* cam = e.CreateObjectIn(scene, "Main Camera");
  cam->SetTag("MainCamera");
  // BackgroundController measures its slide through the main camera; without one the distance is 0
  // and the scene would not move.
  cam->AddComponent<Camera>()->background = Color::Rgb(46, 37, 71);

  // The background stays put; its layers scroll (nearest at the full rate).
  Object* bg = e.CreateObjectIn(scene, "Background");
  bg->SetLocalPosition({0, 0, 10});
  auto* quad = bg->AddComponent<LayeredQuad>();
  quad->size = {17.78f, 10};
  // Layers are painted in list order, so the far one goes first and the near one ends up on top.
  for (const char* layer : {"far", "mid", "near"})
    quad->material.layers.push_back({std::string("_") + layer, Art(std::string("Parallax/Cave/") + layer, 1920)});
  auto* parallax = bg->AddComponent<Parallax>();
  parallax->rend = MakeRef(static_cast<Component*>(quad));
  parallax->parallaxDamp = 0.25f;
  // The reverse of the painting order: the first entry is the one the controller scrolls at the
  // full rate. The names must match the material's, or the layer lookup finds nothing and the
  // scrolling stops.
  parallax->layers = {{"_near"}, {"_mid"}, {"_far"}};

  Object* root = e.CreateObjectIn(scene, "BackgroundController");
  Object* curr = Spot(e, root, "currHideSpot", {0.5f, kGround + 2.0f, 0});
  // Starts on top of the current spot; the controller's Awake shifts it one screen to the right,
  // and does the same with nextJar.
  Object* next = Spot(e, root, "nextHideSpot", {0.5f, kGround + 2.0f, 0});
  Object* currJar = BuildProp(e, Actor::jar, {{-5.2f, kGround + 1.3f, -0.1f}, 2.8f, root, "currJar"});
  Object* nextJar = BuildProp(e, Actor::jar, {{-5.2f, kGround + 1.3f, -0.1f}, 2.8f, root, "nextJar"});

  Object* jarEffect = e.CreateObject("jarEffect", root);
  jarEffect->SetLocalPosition({-5.2f, kGround + 1.3f, -0.05f});
  auto* glow = jarEffect->AddComponent<SpriteRenderer>();
  glow->sprite = Art("Characters/Props/jarGlow", 512);
  glow->size = {3.6f, 3.6f};
  Object* motes = e.CreateObject("motes", jarEffect);
  auto* m = motes->AddComponent<ParticleEffect>();
  m->loop = true;
  m->burst = 6;
  m->rate = 10;
  m->gravity = 0.5f;
  m->speedMin = 0.3f;
  m->speedMax = 1.0f;
  m->startSize = 0.18f;
  m->startColor = {1, 0.96f, 0.55f, 1};
  m->endColor = {1, 1, 0.8f, 0};
  // Stays off until a transition switches it on; the slide switches it off again at its end.
  jarEffect->SetActive(false);

  Object* revealEffect = e.CreateObject("revealEffect", root);
  revealEffect->SetLocalPosition({0.5f, kGround + 2.4f, -0.2f});
  auto* flash = revealEffect->AddComponent<ParticleEffect>();
  flash->burst = 40;
  flash->speedMin = 3;
  flash->speedMax = 7;
  flash->gravity = -2;
  flash->startSize = 0.35f;
  flash->startColor = {1, 1, 0.85f, 1};
  flash->endColor = {1, 0.8f, 0.4f, 0};
  // Off at the start, so the burst waits for the transition, which turns the object off and on to
  // replay it.
  revealEffect->SetActive(false);

  // He peeks over his hiding place; his feet are on the ground at
  // kGround + 1.3 (his centre), where he settles to run.
  Object* reginald = BuildReginald(e, {{0.5f, kGround + 2.8f, 0.3f}, 2.6f, root, "Reginald"}, kGround + 1.3f);

  auto* c = root->AddComponent<BackgroundController>();
  c->currHideSpot = MakeRef(curr->GetComponent<SpriteRenderer>());
  c->nextHideSpot = MakeRef(next->GetComponent<SpriteRenderer>());
  c->currJar = currJar->SelfRef();
  c->nextJar = nextJar->SelfRef();
  c->reginald = reginald->SelfRef();
  // TintScene colours just the renderers gathered here, so parts added to Reginald later would
  // keep their own colour.
  for (Renderer2D* r : reginald->GetComponentsInChildren<Renderer2D>(true)) c->reginaldRenderers.push_back(MakeRef(r));
  c->lightTint = kLight;
  c->darkTint = kDark;
  c->parallax = MakeRef(parallax);
  c->jarEffect = jarEffect->SelfRef();
  c->revealEffect = revealEffect->SelfRef();
  const Color dimmed{0.55f, 0.5f, 0.7f, 1};
  // Offsets count from the spot's centre at kGround + 2.0. The rock's 0.8 gives kGround + 2.8, the
  // height Reginald is built at; the taller mushroom's 1.1 gives kGround + 3.1. With dimmed, the
  // mushroom darkens less than the cave and Reginald, which fade to kDark.
  c->hideOptions = {{Art("Characters/HideSpots/rock", 512), {0, 0.8f, 0.3f}, false, kLight, kDark},
                    {Art("Characters/HideSpots/mushroom", 512), {0, 1.1f, 0.3f}, true, kLight, dimmed},
                    {Art("Characters/HideSpots/crystals", 512), {0, 0.8f, 0.3f}, false, kLight, kDark}};
  // Both spots show option 0, in step with the controller's two indexes, which start at 0.
  curr->GetComponent<SpriteRenderer>()->sprite = c->hideOptions[0].sprite;
  next->GetComponent<SpriteRenderer>()->sprite = c->hideOptions[0].sprite;
  c->lerpTime = 1.5f;

  // A tap on the jar sends Reginald to his next hiding place.
  auto* jarArea = currJar->AddComponent<TouchArea2D>();
  // Only the current jar takes taps: it is back in its place after each slide, while nextJar is on
  // screen only during one.
  jarArea->size = {2.2f, 2.8f};
  currJar->AddComponent<SeekOnTap>();
  // Two fireflies light the cave.
  BuildProp(e, Actor::firefly, {{-2.6f, 2.4f, 0.2f}, 1.3f, nullptr, "firefly0"});
  BuildProp(e, Actor::firefly, {{4.6f, 3.1f, 0.2f}, 1.1f, nullptr, "firefly1"});
}

void RegisterCavesScene(Engine& engine) {
  // The stage is built apart from the canvas, so BuildCavesStage can also be used without the page
  // and its back button.
  engine.RegisterScene("Caves", [](Scene& s) {
    BuildCavesStage(s);
    // A screen of its own: the back button returns to where the child came
    // from.
    Object* canvas = Lumora::UI::MakeCanvas(s, "CavesCanvas", 0);
    canvas->SetTag("UIScreen");
    auto* visit = canvas->AddComponent<Lumora::UI::PageVisit>();
    visit->prefs.displayBackButton = true;
    visit->prefs.displayBar = false;
  });
}

}  // namespace Marblemoor
