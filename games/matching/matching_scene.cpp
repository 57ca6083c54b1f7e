#include "games/matching/matching_scene.h"

#include "game/answer.h"
#include "game/answer_bubble.h"
#include "game/option.h"
#include "game/option_template.h"
#include "game/stage_scene.h"
#include "games/matching/game_matching.h"
#include "platform/animator.h"
#include "platform/image.h"
#include "platform/renderer2d.h"
#include "platform/touch_area.h"
#include "shell/widgets.h"
#include "world/world_bank.h"
#include "game/game_utils.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {
// One option is this wide and high in world units (about 1.8 cm on a
// six-inch phone).
constexpr float kOption = 2.6f;
// The option area: the grid stands one option in from its left edge and
// two up from its bottom, so the area reaches below the screen; the
// columns fill the left half, the receptacle stands on the right.
constexpr Rect kOptionArea{-9.6f, -7.8f, 9.6f, 7.0f};
constexpr Vec3 kReceptacleAt{4.7f, -1.9f, 2};
constexpr float kReceptacle = 2.4f;

SpriteRenderer* ReceptaclePicture(Object* parent, const std::string& name, const std::string& picture, float side) {
  Object* o = Engine::Current()->CreateObject(name, parent);
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = picture.empty() ? nullptr : LoadSpriteResource(picture, static_cast<int>(side * 200));
  r->size = {side, side};
  return r;
}

// The demonstration: an option going into the receptacle.
void BuildDemoCard(Object* card, const std::string& optionPicture, const std::string& receptaclePicture) {
  Object* title = MakeBox(card, "demoTitle", {0.5f, 1}, {0, -100}, {1100, 120});
  AddText(title, "Find the one that matches!", 84, Palette::Ink);
  Object* option = MakeBox(card, "demoOption", {0.5f, 0.5f}, {-230, 40}, {250, 250});
  auto* img = option->AddComponent<Image>();
  img->sprite = LoadSpriteResource(optionPicture, 250);
  img->raycastTarget = false;
  Object* letter = MakeBox(option, "letter", {0.5f, 0.5f}, {0, 0}, {250, 250});
  AddText(letter, "a", 120, Palette::Ink);
  Object* arrow = MakeBox(card, "demoArrow", {0.5f, 0.5f}, {0, 40}, {140, 40});
  AddPanel(arrow, Color::Rgb(120, 100, 140), 20)->raycastTarget = false;
  Object* holder = MakeBox(card, "demoReceptacle", {0.5f, 0.5f}, {240, 40}, {280, 280});
  auto* r = holder->AddComponent<Image>();
  r->sprite = receptaclePicture.empty() ? nullptr : LoadSpriteResource(receptaclePicture, 280);
  r->raycastTarget = false;
  if (!r->sprite) holder->SetActive(false);
}
}  // namespace

void BuildMatchingScene(Scene& scene) {
  Engine& e = *Engine::Current();
  const std::string theme = StageTheme();
  StageSceneParts parts = BuildStageScene(scene, theme);

  OptionLook look;
  look.skin = "ThemeArt/Options/Matching/" + theme;
  look.size = {kOption, kOption};
  look.pictureSize = {1.5f, 1.5f};
  look.pictureY = 0.3f;
  look.textY = -0.8f;
  look.fontSize = 0.7f;
  look.draggable = true;
  // The ordinary option's art comes from the theme art (drawn once for the
  // run).
  Object* ordinary = BuildThemedOptionTemplate(parts.templates, "MatchingOption", look);
  // The cave's gems are drawn at half size and shown at twice the scale.
  OptionLook caveLook = look;
  caveLook.skin = "ThemeArt/Options/Matching/cave";
  caveLook.size = {kOption / 2, kOption / 2};
  caveLook.pictureSize = {0.75f, 0.75f};
  caveLook.pictureY = 0.15f;
  caveLook.textY = -0.4f;
  caveLook.fontSize = 0.35f;
  Object* cave = BuildOptionTemplate(parts.templates, "MatchingOptionCave", caveLook);
  // The gems' pale middles carry the words; no plates behind them.
  if (Object* plate = cave->GetComponent<Option>()->background.get()) plate->SetActive(false);

  // The receptacle: its pictures move with the drop area's animation.
  Object* target = &AddDropArea(scene, "target", kReceptacleAt, {kReceptacle * 1.4f, kReceptacle * 1.4f})->object();
  auto* anim = target->AddComponent<Animator>();
  anim->SetController(OptionAnimatorController());
  Object* body = e.CreateObject("object", target);
  SpriteRenderer* monster = ReceptaclePicture(body, "answerMonster", "", kReceptacle * 1.4f);
  SpriteRenderer* jar = ReceptaclePicture(body, "answerJar", "", kReceptacle * 1.2f);
  SpriteRenderer* other = ReceptaclePicture(body, "answerOther", "", kReceptacle);

  AnswerBubbleLook bubbleLook;
  bubbleLook.position = {kReceptacleAt.x, 2.3f, 0};
  bubbleLook.size = {3.2f, 2.3f};
  bubbleLook.tailX = -0.5f;
  bubbleLook.fontSize = 0.9f;
  Answer* bubble = BuildAnswerBubble(scene, "answer", bubbleLook);

  TouchArea2D* bounds = AddOptionBounds(scene, kOptionArea);

  // The demonstration shows the receptacle of this theme.
  std::string receptacle;
  if (theme == "forest") {
    const World* w = GameUtils::stage ? WorldBank::GetWorld(GameUtils::stage->worldID) : nullptr;
    if (w && !w->monster.empty()) receptacle = "ThemeArt/Monsters/" + w->monster + "/happy";
  } else if (ReceptacleFor(theme).kind != Receptacle::None) {
    receptacle = "ThemeArt/Receptacles/" + theme;
  }
  BuildDemoCard(parts.demoCard, theme == "cave" ? caveLook.skin : look.skin, receptacle);

  Object* gameObject = e.CreateObjectIn(scene, "GameMatching");
  auto* game = gameObject->AddComponent<GameMatching>();
  game->optionTemplates = {ordinary->SelfRef(), cave->SelfRef()};
  game->optionArt = ordinary->GetComponent<Option>()->skin;
  game->answer = MakeRef(bubble);
  game->answerMonster = MakeRef(monster);
  game->answerJar = MakeRef(jar);
  game->answerOther = MakeRef(other);
  // Only the theme's own receptacle is ever drawn.
  for (const char* name : {"sky", "water", "moor", "winter"})
    game->answerSprites.push_back(
        ArtPicture::FromResource(std::string("ThemeArt/Receptacles/") + name, static_cast<int>(kReceptacle * 200)));
  game->jarPicture = ArtPicture::FromResource("ThemeArt/Receptacles/cave", static_cast<int>(kReceptacle * 240));
  game->target = target->SelfRef();
  game->background = MakeRef(parts.background);
  game->optionBounds = MakeRef(bounds);
  game->optionSizeRenderer = MakeRef<Renderer2D>(ordinary->GetComponent<Option>()->skin.get());
  game->look = look;
  game->caveLook = caveLook;
  game->bubbleLook = bubbleLook;
  BindStageParts(parts, *game);
}

}  // namespace Marblemoor
