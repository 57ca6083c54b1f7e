/*
 * Builds the true-or-false scene on top of the shared stage scene. BuildStageScene supplies the
 * canvas, template holder and demonstration card; this code adds the option template, the two
 * answer controls and the card's contents, then creates the game component and hands it those
 * objects. Taps travel from the buttons' listeners to SubmitAnswer.
 */
#include "games/true_or_false/true_or_false_scene.h"

#include "game/stage_scene.h"
#include "games/true_or_false/game_true_or_false.h"
#include "platform/image.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {
Button* AnswerButton(Object* parent, const std::string& name, const std::string& picture, float x) {
  Object* o = MakeBox(parent, name, {0.5f, 0}, {x, 250}, {330, 330});
  auto* img = o->AddComponent<Image>();
  img->sprite = LoadSpriteResource(picture, 336);
  return o->AddComponent<Button>();
}

// What the demonstration shows: the question, then the two controls with
// the words they stand for.
void BuildDemoCard(Object* card) {
  Object* title = MakeBox(card, "demoTitle", {0.5f, 1}, {0, -110}, {1100, 130});
  AddText(title, "Is it true?", 96, Palette::Ink);
  // Each picture sits above its word, at y = 70 and y = -90, and the pairs stand 250 to either
  // side of the centre.
  for (auto [name, picture, word, x] : {std::tuple{"demoTrue", "Interface/trueButton", "yes", -250.f},
                                        std::tuple{"demoFalse", "Interface/falseButton", "no", 250.f}}) {
    Object* icon = MakeBox(card, name, {0.5f, 0.5f}, {x, 70}, {230, 230});
    auto* img = icon->AddComponent<Image>();
    img->sprite = LoadSpriteResource(picture, 336);
    // These pictures only illustrate, so they must not catch taps as the real controls do.
    img->raycastTarget = false;
    Object* label = MakeBox(card, std::string(name) + "Word", {0.5f, 0.5f}, {x, -90}, {300, 90});
    AddText(label, word, 72, Palette::Ink);
  }
}

}  // namespace

void BuildTrueOrFalseScene(Scene& scene) {
  Engine& e = *Engine::Current();
  const std::string theme = StageTheme();
  StageSceneParts parts = BuildStageScene(scene, theme);

  OptionLook look;
  // The same look goes to the template and later to the game, which passes it to SpawnOption; the
  // two have to match.
  look.skin = "ThemeArt/Options/Matching/" + theme;
  Object* tmpl = BuildOptionTemplate(parts.templates, "TrueOrFalseOption", look);
  AddCheers(scene, parts.templates, {0, 1.5f, -3});

  Object* buttons = MakeBox(parts.canvas, "buttons", {0.5f, 0}, {0, 0}, {0, 0});
  // The canvas paints in hierarchy order: keep the controls under the
  // demonstration.
  buttons->SetSiblingIndex(parts.demo->siblingIndex());
  Button* yes = AnswerButton(buttons, "trueButton", "Interface/trueButton", -300);
  Button* no = AnswerButton(buttons, "falseButton", "Interface/falseButton", 300);
  BuildDemoCard(parts.demoCard);

  Object* gameObject = e.CreateObjectIn(scene, "GameTrueOrFalse");
  auto* game = gameObject->AddComponent<GameTrueOrFalse>();
  game->optionTemplates = {tmpl->SelfRef()};
  game->buttons = buttons->SelfRef();
  game->look = look;
  BindStageParts(parts, *game);
  // The listeners hold a Ref rather than the raw pointer, so a tap after the game object is gone
  // finds null and does nothing.
  Ref<GameTrueOrFalse> g = MakeRef(game);
  yes->AddListener([g] {
    if (auto* t = g.get()) t->SubmitAnswer(true);
  });
  no->AddListener([g] {
    if (auto* t = g.get()) t->SubmitAnswer(false);
  });
}

}  // namespace Marblemoor
