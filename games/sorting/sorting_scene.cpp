#include "games/sorting/sorting_scene.h"

#include "game/effects_on_event.h"
#include "game/option.h"
#include "game/stage_scene.h"
#include "games/sorting/game_sorting.h"
#include "platform/image.h"
#include "platform/renderer2d.h"
#include "platform/touch_area.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {
// One bin's world size; the row's places are computed from it.
constexpr Vec2 kBinSize{2.9f, 2.7f};

// A bin: the theme's container with the category's letters on its front
// label and a small loudspeaker when it can be heard. Only the chosen bin
// reacts to an answer, so the shared pop and shake are taken off.
Object* BuildBinTemplate(Object* templates, const std::string& theme) {
  OptionLook look;
  look.skin = "ThemeArt/Options/Sorting/" + theme;
  look.size = kBinSize;
  look.textY = -0.54f;
  look.fontSize = 1.0f;
  Object* bin = BuildOptionTemplate(templates, "SortingBin", look);
  for (EffectsOnEvent* fx : bin->GetComponentsInChildren<EffectsOnEvent>(true)) fx->animatorsToTrigger.clear();
  if (Option* o = bin->GetComponent<Option>()) {
    if (Object* plate = o->background.get()) plate->SetActive(false);
    o->background = {};
  }
  Engine& e = *Engine::Current();
  Object* badge = e.CreateObject("speakerBadge", bin->FindChild("object"));
  badge->SetLocalPosition({1.05f, 0.95f, -0.3f});
  badge->SetActive(false);
  auto* disc = badge->AddComponent<ShapeRenderer>();
  disc->shape = ShapeRenderer::Shape::Ellipse;
  disc->size = {0.72f, 0.72f};
  disc->color = Color::Rgb(255, 250, 238);
  disc->outlineWidth = 0.05f;
  disc->outline = Color::Rgb(120, 100, 140);
  Object* icon = e.CreateObject("speaker", badge);
  icon->SetLocalPosition({0, 0, -0.05f});
  auto* speaker = icon->AddComponent<SpriteRenderer>();
  speaker->sprite = LoadSpriteResource("Interface/speaker", 64);
  speaker->size = {0.5f, 0.5f};
  return bin;
}

// The demonstration: a picture going into a bin.
void BuildDemoCard(Object* card, const std::string& theme) {
  Object* title = MakeBox(card, "demoTitle", {0.5f, 1}, {0, -110}, {1150, 130});
  AddText(title, "Put it in the right bin!", 90, Palette::Ink);
  Object* item = MakeBox(card, "demoItem", {0.5f, 0.5f}, {-300, 60}, {230, 230});
  auto* itemImg = item->AddComponent<Image>();
  itemImg->sprite = LoadSpriteResource("ThemeArt/Options/Matching/" + theme, 240);
  itemImg->raycastTarget = false;
  // A star goes into the bin of its first sound.
  Object* star = MakeBox(item, "demoItemPicture", {0.5f, 0.5f}, {0, 0}, {140, 140});
  auto* starImg = star->AddComponent<Image>();
  starImg->sprite = LoadSpriteResource("Interface/star", 160);
  starImg->raycastTarget = false;
  AddText(MakeBox(card, "demoArrow", {0.5f, 0.5f}, {-40, 60}, {160, 120}), "\xE2\x86\x92", 110, Palette::Orange);
  Object* bin = MakeBox(card, "demoBin", {0.5f, 0.5f}, {240, 60}, {280, 262});
  auto* binImg = bin->AddComponent<Image>();
  binImg->sprite = LoadSpriteResource("ThemeArt/Options/Sorting/" + theme, 320);
  binImg->raycastTarget = false;
  AddText(MakeBox(bin, "demoBinLetter", {0.5f, 0.5f}, {0, -60}, {150, 90}), "s", 80, Palette::Ink);
}
}  // namespace

void BuildSortingScene(Scene& scene) {
  Engine& e = *Engine::Current();
  const std::string theme = StageTheme();
  StageSceneParts parts = BuildStageScene(scene, theme);

  OptionLook itemLook;
  itemLook.skin = "ThemeArt/Options/Matching/" + theme;
  itemLook.size = {3.3f, 3.3f};
  itemLook.pictureSize = {2.3f, 2.3f};
  itemLook.pictureY = 0;
  itemLook.draggable = true;
  Object* item = BuildOptionTemplate(parts.templates, "SortingItem", itemLook);
  Object* bin = BuildBinTemplate(parts.templates, theme);
  EffectsOnEvent* cheer = AddCheers(scene, parts.templates, {0, -2.2f, -3});
  BuildDemoCard(parts.demoCard, theme);

  // The drop area over the row of bins, behind them so that a tap on a bin
  // reaches the bin; its width is set when the bins are made.
  Object* boundsObj = e.CreateObjectIn(scene, "targetBounds");
  boundsObj->SetPosition({0, kBinSize.y / 2 - 4.5f, 1});
  auto* bounds = boundsObj->AddComponent<TouchArea2D>();
  bounds->size = {kBinSize.x, kBinSize.y};
  bounds->isTrigger = true;

  Object* gameObject = e.CreateObjectIn(scene, "GameSorting");
  auto* game = gameObject->AddComponent<GameSorting>();
  game->itemTemplates = {item->SelfRef()};
  game->binTemplate = bin->SelfRef();
  if (Option* o = bin->GetComponent<Option>()) game->targetRenderer = MakeRef<Renderer2D>(o->skin.get());
  game->targetBounds = MakeRef(bounds);
  game->itemLook = itemLook;
  game->cheer = MakeRef(cheer);
  BindStageParts(parts, *game);
}

}  // namespace Marblemoor
