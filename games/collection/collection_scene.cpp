/*
 * Builds the whole scene in code: the shared stage parts, a treat template in the world's look,
 * the monster and the demonstration card, with references to them handed to one GameCollection.
 * The treat pictures loaded here are starting ones; PrepareScene in GameCollection replaces them
 * when the theme art has a treat for the world. Without a stage the scene is built for world 1.
 */
#include "games/collection/collection_scene.h"

#include <cstdio>

#include "game/game_utils.h"
#include "game/option.h"
#include "game/stage_scene.h"
#include "games/collection/game_collection.h"
#include "games/collection/monster_rig.h"
#include "platform/image.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {
// Two digits, so world 7 gives world07; a number outside 1 to 25 falls back to world01.
std::string TreatPath(int world) {
  char name[16];
  std::snprintf(name, sizeof name, "world%02d", world >= 1 && world <= 25 ? world : 1);
  return std::string("ThemeArt/Options/Collection/") + name;
}

OptionLook TreatLook(int world) {
  OptionLook look;
  look.skin = TreatPath(world);
  look.size = {2.5f, 2.5f};
  look.pictureSize = {1.4f, 1.4f};
  look.pictureY = 0.05f;
  look.textY = -0.85f;
  look.fontSize = 0.55f;
  look.draggable = true;
  return look;
}

// What the demonstration shows: treats going to the happy monster.
void BuildDemoCard(Object* card, GameCollection& game, int world) {
  Object* title = MakeBox(card, "demoTitle", {0.5f, 1}, {0, -100}, {1100, 120});
  AddText(title, "Feed the monster!", 88, Palette::Ink);
  for (int i = 0; i < 2; ++i) {
    // The two treats stand at x -400 and -200, left of the arrow at 60 and the monster at 330.
    Object* treat = MakeBox(card, "demoOption" + std::to_string(i), {0.5f, 0.5f}, {-400.f + 200.f * i, 40}, {180, 180});
    auto* img = treat->AddComponent<Image>();
    img->sprite = LoadSpriteResource(TreatPath(world), 192);
    img->raycastTarget = false;
    game.demoOptions.push_back(MakeRef(img));
  }
  Object* arrow = MakeBox(card, "demoArrow", {0.5f, 0.5f}, {60, 40}, {160, 120});
  AddText(arrow, "\u2192", 120, Palette::Ink);
  Object* monster = MakeBox(card, "demoMonster", {0.5f, 0.5f}, {330, 40}, {300, 300});
  auto* img = monster->AddComponent<Image>();
  img->raycastTarget = false;
  // The picture has no sprite yet; SetMonsterArt copies the rig's happy face into it.
  game.demoMonster = MakeRef(img);
}
}  // namespace

void BuildCollectionScene(Scene& scene) {
  Engine& e = *Engine::Current();
  const std::string theme = StageTheme();
  const int world = GameUtils::stage ? GameUtils::stage->worldID : 1;
  StageSceneParts parts = BuildStageScene(scene, theme);

  const OptionLook look = TreatLook(world);
  Object* tmpl = BuildOptionTemplate(parts.templates, "CollectionOption", look);
  MonsterRig monster = BuildMonster(scene, {5.4f, -1.7f, 2}, 4.4f);

  Object* gameObject = e.CreateObjectIn(scene, "GameCollection");
  auto* game = gameObject->AddComponent<GameCollection>();
  game->optionTemplates = {tmpl->SelfRef()};
  // optionArt points at the template's skin, so one sprite set in PrepareScene reaches the treats
  // spawned from it afterwards.
  if (Option* option = tmpl->GetComponent<Option>()) game->optionArt = option->skin;
  game->monsterWM = MakeRef(monster.animator);
  game->monsterRig = monster.monster->SelfRef();
  game->monsterAnswer = MakeRef(monster.answer);
  game->target = monster.root->SelfRef();
  game->background = MakeRef(parts.background);
  game->look = look;
  BuildDemoCard(parts.demoCard, *game, world);
  BindStageParts(parts, *game);
}

}  // namespace Marblemoor
