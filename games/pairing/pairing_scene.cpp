/*
 * Puts together the Pairing stage in one pass: the shared stage parts come first, since the card
 * template, the sparkles and the demonstration all hang from them. The card is built from
 * PairingCardLook, and its skin is then replaced by the theme's art when there is some. The game
 * component is created last, given references to the finished templates, and bound to the stage
 * parts once its fields are filled.
 */
#include "games/pairing/pairing_scene.h"

#include "content/art_by_theme.h"
#include "game/option.h"
#include "game/stage_scene.h"
#include "games/pairing/demo_glide.h"
#include "games/pairing/game_pairing.h"
#include "platform/image.h"
#include "platform/particles.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {
// A card of the demonstration: the theme's card with a star on it.
Object* DemoCard(Object* parent, const std::string& name, const std::shared_ptr<const Sprite>& skin, Vec2 at) {
  Object* card = MakeBox(parent, name, {0.5f, 0.5f}, at, {210, 280});
  auto* body = card->AddComponent<Image>();
  body->sprite = skin;
  body->raycastTarget = false;
  Object* star = MakeBox(card, name + "Star", {0.5f, 0.5f}, {0, 0}, {130, 130});
  auto* img = star->AddComponent<Image>();
  img->sprite = LoadSpriteResource("Interface/star", 136);
  img->raycastTarget = false;
  return card;
}

// What the demonstration shows: two cards alike, one gliding onto the other.
void BuildDemoCard(Object* card, const std::shared_ptr<const Sprite>& skin) {
  Object* title = MakeBox(card, "demoTitle", {0.5f, 1}, {0, -100}, {1100, 120});
  AddText(title, "Find the pairs!", 96, Palette::Ink);
  DemoCard(card, "demoPartner", skin, {260, 60});
  Object* moving = DemoCard(card, "demoMoving", skin, {-260, 60});
  auto* glide = card->AddComponent<DemoGlide>();
  glide->moving = moving->SelfRef();
  glide->from = {-260, 60};
  // The glide stops 30 short of the partner in x and 20 off in y, so the cards overlap while both
  // can still be seen.
  glide->to = {230, 40};
}

// Sparkles thrown where a pair vanishes.
Object* Sparkles(Engine& e, Object* templates) {
  Object* sparkles = e.CreateObject("pairSparkles", templates);
  auto* fx = sparkles->AddComponent<ParticleEffect>();
  fx->burst = 30;
  fx->startSize = 0.3f;
  fx->speedMin = 2.5f;
  fx->speedMax = 5;
  fx->lifetimeMin = 0.6f;
  // Particles live for 0.6 to 1, at least twice the 0.3 of kVanishSeconds, so they outlast the
  // shrinking of a pair.
  fx->lifetimeMax = 1;
  fx->destroyWhenFinished = true;
  return sparkles;
}
}  // namespace

OptionLook PairingCardLook(const std::string& theme) {
  OptionLook look;
  look.skin = "ThemeArt/Options/Pairing/" + theme;
  look.size = {1.4f, 1.87f};
  look.pictureSize = {1.15f, 1.15f};
  // The picture spans -0.395 to 0.755 (0.18 plus or minus half of 1.15) on a card reaching from
  // -0.935 to 0.935. That leaves the strip below it for the word, centred at -0.6.
  look.pictureY = 0.18f;
  look.textY = -0.6f;
  look.fontSize = 0.55f;
  look.draggable = true;
  return look;
}

void BuildPairingScene(Scene& scene) {
  Engine& e = *Engine::Current();
  const std::string theme = StageTheme();
  StageSceneParts parts = BuildStageScene(scene, theme);
  // Stays empty when there is no ArtByTheme instance; the template then keeps the skin named in
  // the look, and the demonstration loads that same skin.
  ArtSprite themed;
  if (auto* art = ArtByTheme::getInstance()) {
    SetFarPicture(parts.background, art->GetBackgroundByTheme(theme));
    themed = art->GetPairingArt(theme);
  }

  const OptionLook look = PairingCardLook(theme);
  Object* tmpl = BuildOptionTemplate(parts.templates, "PairingOption", look);
  if (Option* o = tmpl->GetComponent<Option>(); o && themed)
    if (SpriteRenderer* skin = o->skin.get()) skin->sprite = themed;
  BuildDemoCard(parts.demoCard, themed ? themed : LoadSpriteResource(look.skin, 280));

  Object* gameObject = e.CreateObjectIn(scene, "GamePairing");
  auto* game = gameObject->AddComponent<GamePairing>();
  game->cardTemplate = tmpl->SelfRef();
  game->sparkles = Sparkles(e, parts.templates)->SelfRef();
  game->look = look;
  BindStageParts(parts, *game);
}

}  // namespace Marblemoor
