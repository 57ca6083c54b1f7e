#include "games/building/building_scene.h"

#include "game/answer.h"
#include "game/answer_bubble.h"
#include "game/option.h"
#include "game/stage_scene.h"
#include "games/building/game_building.h"
#include "platform/image.h"
#include "platform/renderer2d.h"
#include "platform/touch_area.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {
// One tile and one slot are this wide and high, in world units (the
// screen is 10 high): about 1.4 cm on a six-inch phone, and its touch area
// still over 1 cm at the smallest scale, 0.8.
constexpr float kTile = 1.9f;
// The tile grid's area: its five columns centred, its two rows between the
// bubble and the slot row (the grid stands one tile in from its corner).
constexpr Rect kTileArea{-kTile - 0.4f * 16, -3.825f, 16, 4.1f};

Object* BuildSlotTemplate(Object* templates) {
  Engine& e = *Engine::Current();
  Object* slot = e.CreateObject("slot", templates);
  auto* box = slot->AddComponent<ShapeRenderer>();
  box->size = {kTile, kTile};
  box->cornerRadius = 0.3f;
  box->color = Color::Rgb(255, 255, 255, 0.55f);
  box->outline = Color::Rgb(120, 100, 140);
  box->outlineWidth = 0.07f;
  Object* line = e.CreateObject("line", slot);
  line->SetLocalPosition({0, -kTile * 0.3f, -0.01f});
  auto* bar = line->AddComponent<ShapeRenderer>();
  bar->size = {kTile * 0.6f, 0.09f};
  bar->cornerRadius = 0.045f;
  bar->color = Color::Rgb(120, 100, 140, 0.6f);
  return slot;
}

// The demonstration: tiles going into the slots under a word.
void BuildDemoCard(Object* card) {
  Object* title = MakeBox(card, "demoTitle", {0.5f, 1}, {0, -100}, {1100, 120});
  AddText(title, "Build the word!", 92, Palette::Ink);
  const char* letters[] = {"c", "a", "t"};
  for (int i = 0; i < 3; ++i) {
    const float x = -190.f + 190.f * i;
    Object* tile = MakeBox(card, "demoTile" + std::to_string(i), {0.5f, 0.5f}, {x, 140}, {160, 160});
    auto* img = tile->AddComponent<Image>();
    img->sprite = LoadSpriteResource("ThemeArt/Options/Building/tile", 160);
    img->raycastTarget = false;
    Object* letter = MakeBox(tile, "letter", {0.5f, 0.5f}, {0, 0}, {160, 160});
    AddText(letter, letters[i], 96, Palette::Ink);
    Object* slot = MakeBox(card, "demoSlot" + std::to_string(i), {0.5f, 0.5f}, {x, -30}, {160, 160});
    auto* panel = AddPanel(slot, Color::Rgb(255, 255, 255, 0.7f), 26);
    panel->outline = Color::Rgb(120, 100, 140);
    panel->outlineWidth = 6;
    panel->raycastTarget = false;
  }
}
}  // namespace

void BuildBuildingScene(Scene& scene) {
  Engine& e = *Engine::Current();
  const std::string theme = StageTheme();
  StageSceneParts parts = BuildStageScene(scene, theme);

  OptionLook look;
  look.skin = "ThemeArt/Options/Building/tile";
  look.size = {kTile, kTile};
  look.pictureSize = {1.2f, 1.2f};
  look.pictureY = 0.15f;
  look.textY = -0.5f;
  look.fontSize = 0.9f;
  look.draggable = true;
  // The tile art comes from the theme art (drawn once for the run).
  Object* tile = BuildThemedOptionTemplate(parts.templates, "BuildingTile", look);
  Object* slot = BuildSlotTemplate(parts.templates);

  AnswerBubbleLook bubbleLook;
  bubbleLook.position = {0, 2.6f, 0};
  bubbleLook.size = {3.0f, 2.1f};
  bubbleLook.tailX = 0;
  bubbleLook.fontSize = 0.9f;
  Answer* bubble = BuildAnswerBubble(scene, "answer", bubbleLook);

  TouchArea2D* tileBounds = AddOptionBounds(scene, kTileArea);
  // Over the slots only: the tiles at home stay off it.
  TouchArea2D* drop = AddDropArea(scene, "targetBounds", {0, kTile / 2 - 4.5f, 5}, {kTile, kTile + 0.2f});

  BuildDemoCard(parts.demoCard);

  Object* gameObject = e.CreateObjectIn(scene, "GameBuilding");
  auto* game = gameObject->AddComponent<GameBuilding>();
  game->optionTemplates = {tile->SelfRef()};
  game->answer = MakeRef(bubble);
  game->target = slot->SelfRef();
  game->optionBounds = MakeRef(tileBounds);
  game->optionRenderer = MakeRef<Renderer2D>(tile->GetComponent<Option>()->skin.get());
  game->targetBounds = MakeRef(drop);
  game->targetRenderer = MakeRef<Renderer2D>(slot->GetComponent<ShapeRenderer>());
  game->look = look;
  game->bubbleLook = bubbleLook;
  BindStageParts(parts, *game);
}

}  // namespace Marblemoor
