#include "games/filling/filling_scene.h"

#include "game/answer.h"
#include "game/effects_on_click.h"
#include "game/game_utils.h"
#include "game/option.h"
#include "game/stage_scene.h"
#include "games/filling/game_filling.h"
#include "platform/image.h"
#include "platform/renderer2d.h"
#include "platform/touch_area.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {
const Color kInk = Color::Rgb(51, 40, 74);

// Where the text and the card stand, by the kind of question.
struct FillPlaces {
  Vec3 card;
  float cardSide;
  FillTextLook text;
};

FillPlaces PlacesFor(bool sentence) {
  // Sentences start at x -4.25 and may run to the right edge; a word is
  // centred right of the card with its picture. maxLineWidth is in summed
  // touch-area widths: 2.75 / 2 of the width drawn.
  // The text's origin moves it down a little from the top bar.
  if (sentence) return {{-6.75f, 2.25f, 0}, 2.1f, {1.1f, 12.9f * kFillStepDivisor / 2, {0, -0.6f, 0}}};
  return {{-4.5f, 1.1f, 0}, 3.7f, {1.9f, 12.2f * kFillStepDivisor / 2, {1.9f, 0, 0}}};
}

// One character of the text: its letter, a slot shown behind a gap, and
// a touch area a cell wide (a gap is N cells).
Object* BuildCharacterTemplate(Object* templates) {
  Engine& e = *Engine::Current();
  Object* root = e.CreateObject("FillCharacter", templates);
  auto* area = root->AddComponent<TouchArea2D>();
  area->size = {0.85f, 0.62f};  // per unit of font size
  Object* textObj = e.CreateObject("text", root);
  auto* text = textObj->AddComponent<TextMesh>();
  text->color = kInk;
  Object* slot = e.CreateObject("slot", root);
  slot->SetLocalPosition({0, 0, 0.1f});
  slot->SetActive(false);
  auto* plate = slot->AddComponent<ShapeRenderer>();
  plate->cornerRadius = 0.14f;
  plate->color = Color::Rgb(255, 255, 255, 0.8f);
  plate->outlineWidth = 0.05f;
  plate->outline = Color::Rgb(255, 146, 43);
  return root;
}

// The card that shows the question item: its picture, or a loudspeaker
// when it is only heard; a tap says it again.
Answer* BuildPaper(Scene& scene, Vec3 at, float side) {
  Engine& e = *Engine::Current();
  Object* root = e.CreateObjectIn(scene, "paperAnswer");
  root->SetPosition(at);
  Object* body = e.CreateObject("object", root);
  auto* card = body->AddComponent<ShapeRenderer>();
  card->size = {side, side};
  card->cornerRadius = side * 0.14f;
  card->color = Color::Rgb(255, 250, 238);
  card->outlineWidth = 0.08f;
  card->outline = Color::Rgb(120, 100, 140);
  auto* answer = root->AddComponent<Answer>();
  Object* pictureObj = e.CreateObject("image", body);
  pictureObj->SetLocalPosition({0, 0, -0.1f});
  pictureObj->SetActive(false);
  auto* picture = pictureObj->AddComponent<SpriteRenderer>();
  picture->size = {side * 0.82f, side * 0.82f};
  answer->image = MakeRef(picture);
  Object* textObj = e.CreateObject("text", body);
  textObj->SetLocalPosition({0, 0, -0.2f});
  textObj->SetActive(false);
  auto* text = textObj->AddComponent<TextMesh>();
  text->fontSize = side * 0.3f;
  text->color = kInk;
  answer->textMesh = MakeRef(text);
  Object* iconObj = e.CreateObject("audioIcon", body);
  iconObj->SetLocalPosition({0, 0, -0.1f});
  iconObj->SetActive(false);
  auto* icon = iconObj->AddComponent<SpriteRenderer>();
  icon->sprite = LoadSpriteResource("Interface/speaker", static_cast<int>(side * 70));
  icon->size = {side * 0.62f, side * 0.62f};
  answer->audioIcon = iconObj->SelfRef();
  auto* area = root->AddComponent<TouchArea2D>();
  area->size = {side, side};
  auto* click = root->AddComponent<EffectsOnClick>();
  answer->onClick = MakeRef(click);
  auto* anim = root->AddComponent<Animator>();
  anim->SetController(OptionAnimatorController());
  answer->anim = MakeRef(anim);
  return answer;
}

// The demonstration: a tile with a letter going into the gap of a word.
void BuildDemoCard(Object* card, const std::string& tile, bool sentence) {
  Object* title = MakeBox(card, "demoTitle", {0.5f, 1}, {0, -110}, {1100, 130});
  AddText(title, "Fill the gap!", 96, Palette::Ink);
  Object* tileBox = MakeBox(card, "demoTile", {0.5f, 0.5f}, {-330, 60}, {300, 128});
  auto* img = tileBox->AddComponent<Image>();
  img->sprite = LoadSpriteResource(tile, 320);
  img->raycastTarget = false;
  AddText(MakeBox(tileBox, "demoTileWord", {0.5f, 0.5f}, {0, 4}, {280, 110}), sentence ? "cat" : "a", 76, kInk);
  AddText(MakeBox(card, "demoArrow", {0.5f, 0.5f}, {-60, 60}, {160, 120}), "\xE2\x86\x92", 110, Palette::Orange);
  Object* word = MakeBox(card, "demoWord", {0.5f, 0.5f}, {290, 60}, {520, 140});
  AddText(word, sentence ? "the ___ sat" : "c _ t", 96, kInk);
}
}  // namespace

void BuildFillingScene(Scene& scene) {
  Engine& e = *Engine::Current();
  const std::string theme = StageTheme();
  const bool sentence = GameUtils::stage && GameUtils::stage->answerType == ItemType::Sentence;
  StageSceneParts parts = BuildStageScene(scene, theme);
  const FillPlaces places = PlacesFor(sentence);

  OptionLook look;
  look.skin = "ThemeArt/Options/Filling/" + theme;
  look.size = {2.75f, 1.15f};
  look.pictureSize = {0.9f, 0.9f};
  look.pictureY = 0;
  look.textY = 0;
  look.fontSize = 0.5f;  // a lone word grows up to 1.6 times
  look.draggable = true;
  Object* tmpl = BuildOptionTemplate(parts.templates, "FillingOption", look);
  // The tile is pale in the middle: no plate behind the word.
  if (Option* o = tmpl->GetComponent<Option>()) {
    if (Object* plate = o->background.get()) plate->SetActive(false);
    o->background = {};
  }
  Object* character = BuildCharacterTemplate(parts.templates);
  Answer* paper = BuildPaper(scene, places.card, places.cardSide);
  AddCheers(scene, parts.templates, {places.text.origin.x, 1.5f, -3}, EventConstants::questionComplete);
  BuildDemoCard(parts.demoCard, look.skin, sentence);

  Object* gameObject = e.CreateObjectIn(scene, "GameFilling");
  Object* text = e.CreateObject("text", gameObject);
  auto* game = gameObject->AddComponent<GameFilling>();
  game->optionTemplates = {tmpl->SelfRef()};
  game->paperAnswer = MakeRef(paper);
  game->characterTemplate = character->SelfRef();
  game->textRoot = text->SelfRef();
  game->look = look;
  (sentence ? game->sentenceLook : game->wordLook) = places.text;
  BindStageParts(parts, *game);
}

}  // namespace Marblemoor
