// World select's objects: sky and hills, the sideways list of worlds and
// the world button template.
#include "audio/backgrounds/layered_material.h"
#include "audio/backgrounds/parallax.h"
#include "audio/backgrounds/quiet_drift.h"
#include "audio/characters/actor_parts.h"
#include "audio/characters/character_view.h"
#include "audio/characters/look_at.h"
#include "audio/characters/rigs.h"
#include "game/game_hooks.h"
#include "platform/audio_clip.h"
#include "platform/image.h"
#include "content/asset_manager.h"
#include "service/player_hooks.h"
#include "service/progress_retry.h"
#include "shell/page_visit.h"
#include "shell/widgets.h"
#include "world/map_screen.h"
#include "world/stage_select/drag_scroll.h"
#include "world/world_select/world_select.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {

Object* WorldButtonTemplate(Engine& e) {
  Object* t = e.CreateTemplate("WorldButton");
  auto* r = t->AddComponent<RectTransform>();
  r->sizeDelta = {380, 560};
  auto* b = t->AddComponent<WorldButton>();

  Object* effect = MakeBox(t, "unlockEffect", {0.5f, 0.5f}, {0, 40}, {560, 560});
  AddPanel(effect, Palette::Sun.WithAlpha(0.6f), 280)->raycastTarget = false;
  AddPanel(MakeBox(effect, "unlockEffectCore", {0.5f, 0.5f}, {0, 0}, {420, 420}), Palette::White.WithAlpha(0.7f), 210)
      ->raycastTarget = false;
  effect->SetActive(false);
  b->unlockEffect = effect->SelfRef();

  Object* cardObj = MakeFill(t, "card");
  auto* card = AddPanel(cardObj, Palette::Cream, 70);
  card->outlineWidth = 12;
  card->outline = Palette::White;
  b->card = MakeRef(card);
  b->button = MakeRef(cardObj->AddComponent<Button>());
  b->image = MakeRef(AddPicture(t, "image", "", {0.5f, 0.5f}, {0, 40}, {320, 320}, 512));

  Object* badge = MakeBox(t, "worldBadge", {0.5f, 1}, {0, -10}, {190, 100});
  auto* badgePanel = AddPanel(badge, Palette::Orange, 50);
  badgePanel->outlineWidth = 8;
  badgePanel->outline = Palette::White;
  badgePanel->raycastTarget = false;
  b->worldText = MakeRef(AddText(MakeFill(badge, "worldText"), "", 64, Palette::White));
  b->numberBadge = badge->SelfRef();

  Object* stars = MakeBox(t, "starRow", {0.5f, 0}, {0, 62}, {300, 84});
  // An opaque dark pill under large bold white figures reads on any world picture.
  auto* pill = AddPanel(stars, Palette::Ink, 42);
  pill->outlineWidth = 5;
  pill->outline = Palette::White;
  pill->raycastTarget = false;
  AddPicture(stars, "starIcon", "Interface/star", {0, 0.5f}, {46, 0}, {76, 76});
  b->total = MakeRef(AddText(MakeBox(stars, "total", {0.5f, 0.5f}, {36, 0}, {228, 84}), "", 62, Palette::White));
  b->total->font = "Fonts/Andika/AndikaNewBasicBold";
  b->starRow = stars->SelfRef();

  // The padlock: a button of its own, so a tap on it can start the placement test.
  Object* lock = MakeBox(t, "lockIcon", {0.5f, 0.5f}, {0, 30}, {200, 200});
  Image* padlock = AddPicture(lock, "padlock", "Items/lockGold", {0.5f, 0.5f}, {0, 0}, {190, 190});
  Object* glow = MakeBox(lock, "shineGlow", {0.5f, 0.5f}, {0, 0}, {240, 240});
  AddPanel(glow, Palette::Sun.WithAlpha(0.45f), 120)->raycastTarget = false;
  glow->SetActive(false);
  glow->SetSiblingIndex(0);
  AddPanel(MakeFill(lock, "lockTarget"), Color{0, 0, 0, 0}, 100);
  lock->AddComponent<Button>();  // its tap is bound on each copy
  auto* animator = lock->AddComponent<LockAnimator>();
  animator->padlock = MakeRef(RectTransform::Of(padlock->object()));
  animator->glow = glow->SelfRef();
  b->lockAnimator = MakeRef(animator);
  b->lockIcon = lock->SelfRef();
  lock->SetActive(false);
  return t;
}

void BuildWorldSelect(Scene& scene) {
  Engine& e = *Engine::Current();
  const MapScreen screen = MakeMapScreen<PageVisit>(scene, "WorldSelectCanvas", "background");
  Object* canvas = screen.canvas;
  screen.visit->prefs.useLogoutIcon = true;

  Object* bg = screen.sky;
  AddPanel(MakeBox(bg, "sun", {1, 1}, {-180, -240}, {200, 200}), Palette::Sun, 100)->raycastTarget = false;
  // Clouds drift slowly on their own (two canvas units a second, so the
  // screen changes only twice a second) while the child uses the screen,
  // and stop after half a minute without a touch, so a screen left alone
  // goes still; clouds and hills slide at their own depths as the worlds
  // scroll by.
  Object* scenery = MakeFill(bg, "scenery");
  auto* layers = scenery->AddComponent<LayeredImage>();
  layers->raycastTarget = false;
  layers->material.layers = {{"_Clouds", LoadSpriteResource("Parallax/Sky/clouds", 1920)},
                             {"_Hills", LoadSpriteResource("Parallax/Sky/hills", 1920)}};
  auto* parallax = scenery->AddComponent<Parallax>();
  parallax->rend = MakeRef(static_cast<Component*>(layers));
  parallax->parallaxDamp = 0.3f;
  parallax->layers = {{"_Hills"}, {"_Clouds", {0, 0}, true, {2.f / 1920, 0}}};
  scenery->AddComponent<QuietDrift>()->quietSeconds = 30;

  Object* view = MakeBox(canvas, "scrollRect", {0.5f, 0.5f}, {0, -70}, {1920, 640});
  Object* content = CreateUIObject(e, "content", view);
  auto* contentRect = RectTransform::Of(*content);
  contentRect->anchorMin = contentRect->anchorMax = {0, 0.5f};
  contentRect->pivot = {0, 0.5f};
  contentRect->sizeDelta = {1920, 600};

  auto* select = canvas->AddComponent<WorldSelect>();
  select->scrollRect = MakeRef(RectTransform::Of(*view));
  select->content = MakeRef(contentRect);
  select->worldButtonTemplate = WorldButtonTemplate(e)->SelfRef();
  select->instrumentalTheme = LoadAudioResource("WorldThemes/MARBLEMOOR_theme_A");

  // The mascot greets the child from the corner and watches the finger.
  Object* stage = e.CreateObjectIn(scene, "mascotStage");
  stage->SetLocalPosition({1000, 0, 0});
  Object* tibo = BuildTibo(e, {{0, 0, 0}, 3, stage});
  auto* mascot = MakeBox(canvas, "mascot", {0, 0}, {150, 112}, {230, 230})->AddComponent<CharacterView>();
  mascot->subject = tibo->SelfRef();
  mascot->worldHeight = 3.1f;
  auto* look = tibo->AddComponent<LookAt>();
  look->view = MakeRef(mascot);
  look->faceOffset = {0, 0.3f};
  // Beside it, the thought bubble: the mascot dreams of stars.
  Object* bubble = BuildThoughtBubble(e, {{3.2f, 0, 0}, 3, stage});
  if (auto* symbols = bubble->GetComponent<ActorSymbols>()) {
    auto& shapes = symbols->symbolData[0].shapes;  // marble, star, heart, book, apple
    shapes[0]->SetActive(false);
    shapes[1]->SetActive(true);
  }
  auto* thought = MakeBox(canvas, "thoughtBubble", {0, 0}, {335, 100}, {165, 165})->AddComponent<CharacterView>();
  thought->subject = bubble->SelfRef();
  thought->worldHeight = 3.1f;

  auto* drag = view->AddComponent<DragScroll>();
  drag->content = MakeRef(contentRect);
  drag->vertical = false;
  drag->afterMove = [ref = MakeRef(select), contentRef = MakeRef(contentRect), viewRef = MakeRef(RectTransform::Of(*view)),
                     parallaxRef = MakeRef(parallax)] {
    RectTransform* c = contentRef.get();
    RectTransform* v = viewRef.get();
    WorldSelect* s = ref.get();
    if (!c || !v || !s) return;
    const float overflow = std::max(0.f, c->sizeDelta.x - v->CanvasRect().w);
    s->SetScroll(overflow > 0 ? -c->anchoredPosition.x / overflow : 0);
    // The hills move a quarter of the worlds' scroll, the clouds less.
    if (Parallax* p = parallaxRef.get()) p->SetParallax(-c->anchoredPosition.x / 1920 * 0.25f, 0);
  };
}

}  // namespace

void RegisterWorldSelectScene(Engine& engine) {
  engine.RegisterScene("WorldSelect", [](Scene& s) { BuildWorldSelect(s); });
  AssetManager::monsterIconsLoaded = [](const MonsterCollection& collection) {
    WorldSelectState::worldIcons = std::make_shared<MonsterCollection>(collection);
  };
  GameHooks::disablePlacement = [] { WorldSelectState::placementDisabled = true; };
  Lumora::API::ProgressRetry::Install();
  Lumora::API::PlayerHooks::resetMostRecentlyPlayedWorld = [] { WorldSelectState::mostRecentlyPlayedWorld = 1; };
}

}  // namespace Marblemoor
