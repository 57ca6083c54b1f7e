/*
 * Builds the Bubble Pop scene on top of the shared stage parts. The two bubble templates and the
 * sparkle template come first, then the demonstration card, and last the game component, which
 * receives references to the templates and spawns copies during play. One theme string picks the
 * art for both the item bubbles and the demonstration, so the two match.
 */
#include "games/bubble_pop/bubble_pop_scene.h"

#include "game/option.h"
#include "game/stage_scene.h"
#include "games/bubble_pop/game_bubble_pop.h"
#include "platform/image.h"
#include "platform/particles.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {
// Bubbles are built one unit across and scaled up by the game; their art
// is drawn at the size a bubble takes on a 1920 x 1080 screen.
constexpr int kBubblePixels = 320;

// The measures are fractions of a bubble one unit wide, so the whole face grows with the game's
// scale: at scale 2 the picture is 1.2 wide and the word sits 0.54 below the middle.
OptionLook BubbleLook(const std::string& skin) {
  OptionLook look;
  look.skin = skin;
  look.size = {1, 1};
  look.pictureSize = {0.6f, 0.6f};
  look.pictureY = 0.1f;
  look.textY = -0.27f;
  look.fontSize = 0.22f;
  return look;
}

Object* BuildBubble(Object* templates, const std::string& name, const OptionLook& look) {
  Object* tmpl = BuildOptionTemplate(templates, name, look);
  Option* option = tmpl->GetComponent<Option>();
  // Sets the skin's picture at kBubblePixels, because the template's own size of one unit says
  // nothing about how large a bubble appears once scaled.
  if (SpriteRenderer* skin = option->skin.get()) skin->sprite = LoadSpriteResource(look.skin, kBubblePixels);
  // The bubble's clear middle is the word's plate.
  if (Object* plate = option->background.get())
    if (auto* shape = plate->GetComponent<ShapeRenderer>()) shape->color.a = 0;
  return tmpl;
}

// A burst of sparkles where a real word was popped.
Object* BuildPopEffect(Engine& e, Object* templates) {
  Object* pop = e.CreateObject("popEffect", templates);
  auto* fx = pop->AddComponent<ParticleEffect>();
  fx->burst = 28;
  fx->startSize = 0.3f;
  fx->speedMin = 2.5f;
  fx->speedMax = 5;
  fx->lifetimeMin = 0.5f;
  fx->lifetimeMax = 0.9f;
  // The game keeps no hold on the copies it spawns, so each must remove itself.
  fx->destroyWhenFinished = true;
  return pop;
}

// What the demonstration shows: pop a real word, let a made-up one go.
void BuildDemoCard(Object* card, const std::string& theme) {
  Object* title = MakeBox(card, "demoTitle", {0.5f, 1}, {0, -100}, {1100, 120});
  AddText(title, "Pop the real words!", 88, Palette::Ink);
  for (auto [name, word, mark, x] : {std::tuple{"demoReal", "sun", "Interface/trueButton", -250.f},
                                     std::tuple{"demoNonsense", "mip", "Interface/falseButton", 250.f}}) {
    Object* bubble = MakeBox(card, name, {0.5f, 0.5f}, {x, 60}, {270, 270});
    auto* img = bubble->AddComponent<Image>();
    img->sprite = LoadSpriteResource("ThemeArt/Options/BubblePop/" + theme, 272);
    img->raycastTarget = false;
    AddText(bubble, word, 84, Palette::Ink);
    // The mark sits 110 right of and 100 below the bubble's middle: for "sun" at (-250, 60) that
    // is (-140, -40).
    Object* icon = MakeBox(card, std::string(name) + "Mark", {0.5f, 0.5f}, {x + 110, -40}, {110, 110});
    auto* markImg = icon->AddComponent<Image>();
    markImg->sprite = LoadSpriteResource(mark, 112);
    markImg->raycastTarget = false;
  }
}
}  // namespace

void BuildBubblePopScene(Scene& scene) {
  Engine& e = *Engine::Current();
  const std::string theme = StageTheme();
  StageSceneParts parts = BuildStageScene(scene, theme);

  const OptionLook look = BubbleLook("ThemeArt/Options/BubblePop/" + theme);
  Object* itemBubble = BuildBubble(parts.templates, "Bubble", look);
  Object* heartBubble = BuildBubble(parts.templates, "HeartBubble", BubbleLook("ThemeArt/Options/BubblePop/heart"));
  Object* pop = BuildPopEffect(e, parts.templates);
  BuildDemoCard(parts.demoCard, theme);

  Object* gameObject = e.CreateObjectIn(scene, "GameBubblePop");
  auto* game = gameObject->AddComponent<GameBubblePop>();
  // The order matters: the game launches index 0 for items and index 1 for hearts.
  game->bubbleTemplates = {itemBubble->SelfRef(), heartBubble->SelfRef()};
  game->correctEffect = pop->SelfRef();
  // ArrangeFace is given this look for each launched item bubble, so it has to be the one the item
  // template was built with.
  game->look = look;
  BindStageParts(parts, *game);
}

}  // namespace Marblemoor
