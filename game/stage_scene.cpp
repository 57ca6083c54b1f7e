/*
 * Builds the objects that the mini-games' scenes share and connects them to the game being made.
 * BuildStageScene returns plain pointers to its parts, and the game's own builder hangs its
 * templates and demonstration on them. Once the game component exists, BindStageParts ties the
 * close button and the registered method names to it. Those callbacks hold a Ref and look the game
 * up at each call, so they do nothing once it is gone.
 */
#include "game/stage_scene.h"

#include "game/game_utils.h"
#include "audio/characters/character_view.h"
#include "audio/characters/rigs.h"
#include "game/effects_on_event.h"
#include "game/option.h"
#include "game/stage_game.h"
#include "platform/camera.h"
#include "platform/particles.h"
#include "shell/page_visit.h"
#include "shell/widgets.h"
#include "world/world_bank.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

// Falls back in three cases: no stage chosen, no world found for it, or a world whose theme is
// empty. Builders append the result to resource paths, so it must not come back empty.
std::string StageTheme() {
  if (GameUtils::stage)
    if (const World* w = WorldBank::GetWorld(GameUtils::stage->worldID); w && !w->theme.empty()) return w->theme;
  return "water";
}

namespace {
// Pictures are drawn from SVG at about the size they take on a 1920 x 1080
// screen: larger would only cost memory.
Image* AddImage(Object* o, const std::string& resource, int side) {
  auto* img = o->AddComponent<Image>();
  img->sprite = LoadSpriteResource(resource, side);
  return img;
}

void BuildMeter(Object* canvas, StageSceneParts& parts) {
  Object* hud = MakeBox(canvas, "StageHud", {0, 1}, {0, 0}, {0, 0});
  auto* meter = hud->AddComponent<MeterUpdate>();
  meter->heartFull = LoadSpriteResource("Interface/heart", 96);
  meter->heartOutline = LoadSpriteResource("Interface/heartOutline", 96);
  // The icons run from x = 340 to 840 in steps of 100, which leaves 8 between pictures 92 wide;
  // they enter the meter's list from left to right.
  for (int i = 0; i < kHeartIcons; ++i) {
    // Right of the top bar's back and music buttons.
    Object* heart = MakeBox(canvas, "heart" + std::to_string(i), {0, 1}, {340.f + 100.f * i, -75}, {92, 92});
    auto* img = heart->AddComponent<Image>();
    img->sprite = meter->heartFull;
    img->raycastTarget = false;
    meter->lives.push_back(MakeRef(img));
  }
  // The meter: a rounded track with the fill inside and a star at its end,
  // left of the top bar's bag button.
  Object* track = MakeBox(canvas, "meterTrack", {1, 1}, {-650, -80}, {720, 64});
  AddPanel(track, Color::Rgb(255, 250, 238, 0.95f), 32)->outlineWidth = 5;
  track->GetComponent<Panel>()->outline = Color::Rgb(120, 100, 140);
  track->GetComponent<Panel>()->raycastTarget = false;
  // A fill of 690 x 40 centred in the 720 x 64 track leaves a rim of 15 at each end and 12 above
  // and below.
  Object* fillBox = MakeBox(track, "meterFill", {0.5f, 0.5f}, {0, 0}, {690, 40});
  auto* fill = fillBox->AddComponent<Image>();
  fill->sprite = nullptr;
  fill->color = Color::Rgb(81, 207, 102);
  fill->preserveAspect = false;
  fill->fillAmount = 0;
  fill->raycastTarget = false;
  meter->foreground = MakeRef(fill);
  Object* star = MakeBox(canvas, "meterStar", {1, 1}, {-260, -80}, {96, 96});
  AddImage(star, "Interface/star", 96)->raycastTarget = false;
  parts.meter = meter;
}

void BuildDemo(Object* canvas, StageSceneParts& parts) {
  Object* demo = MakeFill(canvas, "demo");
  AddPanel(demo, Color::Rgb(30, 30, 60, 0.55f));  // dims and blocks the game behind
  Object* card = MakeBox(demo, "demoCard", {0.5f, 0.5f}, {0, 30}, {1240, 760});
  auto* cardPanel = AddPanel(card, Palette::Cream, 48);
  cardPanel->outlineWidth = 8;
  cardPanel->outline = Color::Rgb(120, 100, 140);
  // The beaver, sitting by its log, says the instruction (its mouth moves
  // while it plays); it lives only while the demonstration shows.
  Engine& e = *Engine::Current();
  // The rigs are world objects, not interface ones, so they stand in the scene itself, 1000 units
  // to the side of the main camera at x = 0; the card shows them through the views below.
  Object* guide = e.CreateObjectIn(*card->scene(), "guideStage");
  guide->SetLocalPosition({1000, 0, 0});
  Object* beaver = BuildBeaver(e, {{0, 0, 0}, 3, guide});
  Object* log = BuildProp(e, Actor::log, {{0, 0, 0}, 3, guide});
  for (auto [name, rig, pos, side] : {std::tuple{"guideLog", log, Vec2{300, 70}, 170.f},
                                      std::tuple{"guideBeaver", beaver, Vec2{150, 130}, 250.f}}) {
    auto* view = MakeBox(card, name, {0, 0}, pos, {side, side})->AddComponent<CharacterView>();
    view->subject = rig->SelfRef();
    view->worldHeight = 3.1f;
    view->subjectFollowsView = true;
  }
  Object* close = MakeBox(card, "demoClose", {0.5f, 0}, {0, 150}, {220, 220});
  AddImage(close, "Interface/playButton", 224);
  // Has no listener until BindStageParts adds one, since the game does not exist yet.
  parts.demoClose = close->AddComponent<Button>();
  parts.demo = demo;
  parts.demoCard = card;
}
}  // namespace

StageSceneParts BuildStageScene(Scene& scene, const std::string& theme) {
  Engine& e = *Engine::Current();
  StageSceneParts parts;
  parts.camera = e.CreateObjectIn(scene, "Main Camera");
  parts.camera->SetTag("MainCamera");
  parts.camera->SetPosition({0, 0, -10});
  parts.camera->AddComponent<Camera>();

  parts.background = BuildThemeBackdrop(scene, theme).quad;

  // The holder is inactive so that templates stay out of play; a game switches on the copies it
  // spawns, as Bubble Pop's Launch does.
  parts.templates = e.CreateObjectIn(scene, "templates");
  parts.templates->SetActive(false);

  parts.canvas = MakeCanvas(scene, "GameCanvas", 10);
  BuildMeter(parts.canvas, parts);
  BuildDemo(parts.canvas, parts);

  Object* visit = e.CreateObjectIn(scene, "PageVisit");
  auto* page = visit->AddComponent<PageVisit>();
  page->prefs.displayBackButton = true;
  // No dark strip over the hearts and the meter: the game's own sky shows.
  page->prefs.displayBar = false;
  page->prefs.displayBagBtn = true;  // hearts from the backpack
  return parts;
}

// The look is taken by value, so clearing its skin here leaves the caller's copy whole; Building
// still hands its own look, art path included, to its game.
Object* BuildThemedOptionTemplate(Object* templates, const std::string& name, OptionLook look) {
  look.skin.clear();
  Object* t = BuildOptionTemplate(templates, name, look);
  if (Object* plate = t->GetComponent<Option>()->background.get()) plate->SetActive(false);
  return t;
}

TouchArea2D* AddOptionBounds(Scene& scene, Rect area) {
  Object* o = Engine::Current()->CreateObjectIn(scene, "optionBounds");
  // The box is placed by its middle, so the corner-based rectangle is converted: Building's area
  // from (-8.3, -3.825), 16 x 4.1, is centred on (-0.3, -1.775).
  const Vec2 middle = area.Center();
  o->SetPosition({middle.x, middle.y, 5});
  auto* bounds = o->AddComponent<TouchArea2D>();
  bounds->size = {area.w, area.h};
  bounds->SetEnabled(false);  // it measures; it takes no touches
  return bounds;
}

TouchArea2D* AddDropArea(Scene& scene, const std::string& name, Vec3 at, Vec2 size) {
  Object* o = Engine::Current()->CreateObjectIn(scene, name);
  o->SetPosition(at);
  auto* drop = o->AddComponent<TouchArea2D>();
  drop->size = size;
  drop->isTrigger = true;
  return drop;
}

EffectsOnEvent* AddCheers(Scene& scene, Object* templates, Vec3 at, std::string_view event) {
  Engine& e = *Engine::Current();
  Object* sparkles = e.CreateObject("sparkles", templates);
  auto* fx = sparkles->AddComponent<ParticleEffect>();
  fx->burst = 36;
  fx->startSize = 0.35f;
  fx->speedMin = 3;
  fx->speedMax = 6;
  fx->lifetimeMin = 0.7f;
  fx->lifetimeMax = 1.1f;
  // Each event makes a fresh copy, so every copy has to remove itself or they would pile up.
  fx->destroyWhenFinished = true;
  // Only the sparkle template goes under the templates holder; the listener stands in the scene
  // itself, apart from that inactive branch.
  Object* cheer = e.CreateObjectIn(scene, "cheer");
  auto* onEvent = cheer->AddComponent<EffectsOnEvent>();
  onEvent->eventName = std::string(event);
  onEvent->objectsToInstantiate = {sparkles->SelfRef()};
  onEvent->instancePosition = at;
  return onEvent;
}

// Call this after the game component is added. Without a demo the game gets an empty Ref, and
// without a close button no listener is added; the named methods are registered either way.
void BindStageParts(const StageSceneParts& parts, StageGame& game) {
  game.demo = parts.demo ? parts.demo->SelfRef() : Ref<Object>();
  Ref<StageGame> g = MakeRef(&game);
  if (parts.demoClose)
    parts.demoClose->AddListener([g] {
      if (StageGame* s = g.get()) s->EndDemo();
    });
  RegisterStageMethods(game);
}

void RegisterStageMethods(StageGame& game) {
  Ref<StageGame> g = MakeRef(&game);
  game.RegisterMethod("EndDemo", [g] {
    if (StageGame* s = g.get()) s->EndDemo();
  });
  // The number is captured by value, so each method keeps its own after the loop has ended:
  // "Cheat2" calls Cheat(2).
  for (int stars = 0; stars <= 3; ++stars)
    game.RegisterMethod("Cheat" + std::to_string(stars), [g, stars] {
      if (StageGame* s = g.get()) s->Cheat(stars);
    });
}

}  // namespace Marblemoor
