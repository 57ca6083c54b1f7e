// The stage map's objects: backdrop, scenery, the scrolling map with its
// roads and buttons, and the templates they are made from.
#include "audio/audio_hooks.h"
#include "audio/characters/character_view.h"
#include "audio/characters/rigs.h"
#include "platform/image.h"
#include "shell/ui_route_controller.h"
#include "shell/widgets.h"
#include "world/map_screen.h"
#include "world/stage_select/backdrop.h"
#include "world/stage_select/drag_scroll.h"
#include "world/stage_select/map_props.h"
#include "world/stage_select/stage_select_screen.h"
#include "world/stage_select/world_map.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {

// A stage: a glow ring, a round plate with the game's icon, the number on
// a badge, a padlock, and three stars along the bottom edge. Sizes are
// fractions of the button so the map can scale it.
Object* StageButtonTemplate(Engine& e) {
  Object* t = e.CreateTemplate("StageButton");
  t->AddComponent<RectTransform>();
  auto* b = t->AddComponent<StageButton>();
  b->rect = MakeRef(RectTransform::Of(*t));

  Object* glow = MakeFill(t, "goHighlight");
  RectTransform::Of(*glow)->Stretch(-30);
  auto* glowPanel = AddPanel(glow, Palette::Sun.WithAlpha(0.75f), 9999);
  glowPanel->raycastTarget = false;
  b->goHighlight = glow->SelfRef();

  Object* plateObj = MakeFill(t, "plate");
  auto* plate = AddPanel(plateObj, Palette::Cream, 9999);
  plate->outlineWidth = 8;
  plate->outline = Palette::Orange;
  b->plate = MakeRef(plate);
  b->button = MakeRef(plateObj->AddComponent<Button>());
  Object* iconObj = MakeFill(t, "icon");
  RectTransform::Of(*iconObj)->Stretch(16);
  auto* icon = iconObj->AddComponent<Image>();
  icon->raycastTarget = false;
  b->icon = MakeRef(icon);

  Object* badge = MakeBox(t, "numberBadge", {0, 1}, {8, -8}, {64, 64});
  auto* badgePanel = AddPanel(badge, Palette::Berry, 32);
  badgePanel->outlineWidth = 5;
  badgePanel->outline = Palette::White;
  badgePanel->raycastTarget = false;
  b->stageText = MakeRef(AddText(MakeFill(badge, "stageText"), "", 38, Palette::White));

  b->lockIcon = AddPicture(t, "lockIcon", "Items/lockGold", {1, 1}, {-14, -14}, {70, 70})->object().SelfRef();

  const float xs[] = {-48, 0, 48}, ys[] = {4, -6, 4};
  Ref<Image>* slots[] = {&b->firstStar, &b->secondStar, &b->thirdStar};
  for (int i = 0; i < 3; ++i) {
    Image* star = AddPicture(t, "star" + std::to_string(i + 1), "Interface/star", {0.5f, 0}, {xs[i], ys[i]}, {58, 58});
    star->color = b->greyStarColor;
    *slots[i] = MakeRef(star);
  }
  return t;
}

// A road: a sandy path with a darker verge.
Object* RoadTemplate(Engine& e) {
  Object* t = e.CreateTemplate("Road");
  t->AddComponent<RectTransform>();
  auto* road = t->AddComponent<Road>();
  road->rect = MakeRef(RectTransform::Of(*t));
  Object* edge = MakeFill(t, "verge");
  RectTransform::Of(*edge)->Stretch(-5);
  auto* edgePanel = AddPanel(edge, Color::Rgb(168, 122, 72), 12);
  edgePanel->raycastTarget = false;
  road->edge = MakeRef(edgePanel);
  auto* surface = AddPanel(MakeFill(t, "surface"), Color::Rgb(236, 206, 150), 8);
  surface->raycastTarget = false;
  road->image = MakeRef(surface);
  RectTransform::Of(*t)->childrenInside = 10;  // the verge reaches 5 past the road
  return t;
}

// Scales the fixed-size parts of the button template (badge, padlock,
// stars, their texts and outlines) with the map.
void ScaleTemplate(Object& o, float factor) {
  for (size_t i = 0; i < o.childCount(); ++i) {
    Object* child = o.child(i);
    if (auto* r = RectTransform::Of(*child)) {
      if (r->anchorMin == r->anchorMax) {
        r->anchoredPosition = r->anchoredPosition * factor;
        r->sizeDelta = r->sizeDelta * factor;
      } else {
        r->sizeDelta = r->sizeDelta * factor;
      }
    }
    if (auto* t = child->GetComponent<Text>()) t->fontSize *= factor;
    if (auto* p = child->GetComponent<Panel>()) p->outlineWidth *= factor;
    ScaleTemplate(*child, factor);
  }
}

void BuildStageSelect(Scene& scene) {
  Engine& e = *Engine::Current();
  const MapScreen screen = MakeMapScreen<StageSelectScreen>(scene, "StageSelectCanvas", "backdrop");
  Object* canvas = screen.canvas;
  Object* backdrop = screen.sky;
  auto* backImage = MakeFill(backdrop, "backdropPicture")->AddComponent<Image>();
  backImage->preserveAspect = false;
  backImage->raycastTarget = false;
  backImage->object().AddComponent<BackdropSelect>();
  Object* scenery = MakeFill(canvas, "scenery");
  scenery->AddComponent<WorldBackgroundGenerator>();
  auto* slide = scenery->AddComponent<SceneryScroll>();

  Object* viewport = MakeFill(canvas, "viewport");
  Object* map = CreateUIObject(e, "map", viewport);
  auto* mapRect = RectTransform::Of(*map);
  mapRect->anchorMin = mapRect->anchorMax = {0, 1};
  mapRect->pivot = {0, 1};
  mapRect->sizeDelta = {0, 0};
  Object* roads = MakeFill(map, "roads");
  Object* buttons = MakeFill(map, "buttons");

  auto* builder = canvas->AddComponent<StageMap::WorldBuilder>();
  builder->rect = MakeRef(mapRect);
  slide->map = MakeRef(mapRect);
  builder->parentRect = MakeRef(RectTransform::Of(*viewport));
  builder->roadParent = roads->SelfRef();
  builder->buttonParent = buttons->SelfRef();
  // Wide roads and a map big enough for small fingers.
  builder->roadWidth = 40;
  builder->worldScale = 0.8f;
  Object* button = StageButtonTemplate(e);
  ScaleTemplate(*button, builder->worldScale);
  // The glow (also while it breathes), badge, padlock and stars reach at
  // most 30 units past the button's edge: the painter skips whole buttons
  // far off the screen.
  RectTransform::Of(*button)->childrenInside = 50 * builder->worldScale;
  builder->stageButtonTemplate = button->SelfRef();
  builder->roadTemplate = RoadTemplate(e)->SelfRef();

  // The position marker over the stage played last, and in a cave world the
  // glowing jar that opens Reginald's caves; their rigs stand far from any
  // camera and show through views.
  Object* stage = e.CreateObjectIn(scene, "propsStage");
  stage->SetLocalPosition({1000, 0, 0});
  auto* props = canvas->AddComponent<MapProps>();
  props->marker = BuildProp(e, Actor::positionMarker, {{0, 0, 0}, 3, stage})->SelfRef();
  props->jar = BuildProp(e, Actor::jar, {{4, 0, 0}, 3, stage})->SelfRef();
  // The jar stands in the top strip beside the world's name, above the
  // top bar (and below its overlays), so it never covers a stage.
  Object* jarCanvas = MakeCanvas(scene, "CavesJarCanvas", 32);
  Object* jarBox = MakeBox(jarCanvas, "cavesJar", {0.5f, 1}, {235, -72}, {124, 124});
  auto* jarView = jarBox->AddComponent<CharacterView>();
  jarView->subject = props->jar;
  jarView->worldHeight = 3.1f;
  jarView->raycastTarget = true;  // the jar is the button
  jarBox->AddComponent<Button>()->AddListener([] {
    if (auto* routes = Lumora::UI::UIRouteController::getInstance()) routes->RequestRoute("GoTo_Caves");
  });
  props->jarView = jarBox->SelfRef();

  auto* drag = viewport->AddComponent<DragScroll>();
  drag->content = MakeRef(mapRect);
  drag->afterMove = [ref = MakeRef(builder)] {
    if (auto* b = ref.get()) b->ClampMap();
  };
}

}  // namespace

void RegisterStageSelectScene(Engine& engine) {
  engine.RegisterScene("StageSelect", [](Scene& s) { BuildStageSelect(s); });
  AudioHooks::currentWorldTheme = [] { return WorldBuilder::theme; };
}

}  // namespace Marblemoor
