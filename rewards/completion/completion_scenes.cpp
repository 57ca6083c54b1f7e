// The completion and end screens' objects.
#include "audio/characters/character_view.h"
#include "audio/characters/monster_rig.h"
#include "audio/characters/rigs.h"
#include "game/game_hooks.h"
#include "platform/image.h"
#include "platform/audio_clip.h"
#include "rewards/completion/completed_game.h"
#include "rewards/completion/end_screen.h"
#include "rewards/money_move_animation.h"
#include "rewards/ui_sparks.h"
#include "shell/widgets.h"
#include "world/world_builder.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {

// The order is shared with TuneIndex, whose result CompletedGame uses on the arrays filled from
// this list, so a reordering here must be matched there. Six entries, like those arrays and the
// loop in BuildCompletion.
const char* kThemeMusic[] = {"MM_BEACH", "MM_MUD", "MM_WOOD", "MM_GENERICMOOR", "MM_CLOUD", "MM_SNOW"};

// The mascot, living in the world far from any camera and shown on the
// canvas through a view in the box given.
Object* AddMascot(Scene& scene, Object* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
  Engine& e = *Engine::Current();
  Object* holder = e.CreateObjectIn(scene, "mascotStage");
  // The rig belongs to this holder in the world, while the box on the canvas holds just the view
  // that points to it.
  holder->SetLocalPosition({1000, 0, 0});
  Object* tibo = BuildTibo(e, {{0, 0, 0}, 3, holder});
  auto* view = MakeBox(parent, "mascot", anchor, pos, size)->AddComponent<CharacterView>();
  view->subject = tibo->SelfRef();
  view->worldHeight = 3.1f;
  return tibo;
}

// A world monster's rig, far from any camera like the mascot, shown in the
// box given. `monster` names its built-in pictures (empty: none yet).
Object* AddMonster(Scene& scene, Object* parent, const std::string& name, const std::string& monster, float x,
                   Vec2 anchor, Vec2 pos, Vec2 size) {
  Engine& e = *Engine::Current();
  Object* holder = e.CreateObjectIn(scene, name + "Stage");
  // The offsets keep rigs apart from each other and from the mascot: BuildEnd passes 10, 15, 20
  // and 25, giving x of 1010 to 1025 at height 40, while the mascot stands at x 1000, height 0.
  // With 3.1 units of height in view, neighbours stay out of each other's picture.
  holder->SetLocalPosition({1000 + x, 40, 0});
  Object* rig = BuildWorldMonster(e, {{0, 0, 0}, 3, holder, name + "Rig"}, monster);
  auto* view = MakeBox(parent, name, anchor, pos, size)->AddComponent<CharacterView>();
  view->subject = rig->SelfRef();
  view->worldHeight = 3.1f;
  return rig;
}

// A treasure chest drawn from rounded shapes, with Marbles peeking out.
Object* AddChest(Object* parent, Vec2 pos) {
  // Pieces are placed by their centres from the chest's bottom edge, and later ones cover earlier
  // ones. The body reaches from 0 to 140 and the lid from 182 to 242, so the Marbles, from 130 to
  // 210, show in the gap with their tops under the lid.
  Object* chest = MakeBox(parent, "chestAnimation", {0.5f, 0.5f}, pos, {300, 240});
  auto body = AddPanel(MakeBox(chest, "chestBody", {0.5f, 0}, {0, 70}, {280, 140}), Color::Rgb(176, 104, 48), 24);
  body->outlineWidth = 10;
  body->outline = Color::Rgb(110, 60, 24);
  body->raycastTarget = false;
  auto band = AddPanel(MakeBox(chest, "chestBand", {0.5f, 0}, {0, 70}, {300, 26}), Palette::Amber, 8);
  band->raycastTarget = false;
  for (int i = 0; i < 3; ++i)
    AddPicture(chest, "chestMarble" + std::to_string(i), "Items/marble", {0.5f, 0}, {-70.f + 70.f * i, 170}, {80, 80}, 256);
  auto lid = AddPanel(MakeBox(chest, "chestLid", {0.5f, 0}, {0, 212}, {290, 60}), Color::Rgb(196, 122, 58), 28);
  lid->outlineWidth = 10;
  lid->outline = Color::Rgb(110, 60, 24);
  lid->raycastTarget = false;
  auto lock = AddPanel(MakeBox(chest, "chestLock", {0.5f, 0}, {0, 100}, {56, 64}), Palette::Sun, 14);
  lock->raycastTarget = false;
  return chest;
}

// The Marbles that fly from the chest to the top bar's counter, on a canvas
// above the top bar so they land on the counter, with their sparkles.
void AddMarbleFlight(Scene& scene, Object* chest) {
  Object* flight = MakeCanvas(scene, "MarbleFlightCanvas", 35);
  Object* sparkObject = MakeFill(flight, "marbleSparks");
  auto* sparks = sparkObject->AddComponent<UiSparks>();
  Object* marbles = MakeBox(flight, "flyingMarbles", {0.5f, 0.5f}, {0, 0}, {240, 170});
  // A small heap; each Marble's box is a share of the heap's, so the heap
  // shrinks as one.
  const Vec2 heap[] = {{0.2f, 0.3f}, {0.5f, 0.3f}, {0.8f, 0.3f}, {0.35f, 0.7f}, {0.65f, 0.7f}};
  for (size_t i = 0; i < std::size(heap); ++i) {
    Image* m = AddPicture(marbles, "flyingMarble" + std::to_string(i), "Items/marble", heap[i], {0, 0}, {0, 0}, 128);
    auto* rt = RectTransform::Of(m->object());
    // The shares make each box square: 0.34 of 240 and 0.48 of 170 are both 81.6 units. The first
    // runs from 0.03 to 0.37 across and from 0.06 to 0.54 up; a heap of other proportions needs
    // new shares to stay square.
    rt->anchorMin = {heap[i].x - 0.17f, heap[i].y - 0.24f};
    rt->anchorMax = {heap[i].x + 0.17f, heap[i].y + 0.24f};
  }
  // Hidden at first; MoneyMoveAnimation gets references to the heap, the sparks and the chest it
  // starts from.
  marbles->SetActive(false);
  sparks->follow = marbles->SelfRef();
  auto* move = flight->AddComponent<MoneyMoveAnimation>();
  move->marbleAnimation = marbles->SelfRef();
  move->startingTransform = chest->SelfRef();
  move->marbleParticles = MakeRef(sparks);
  move->chest = chest->SelfRef();
}

void BuildCompletion(Scene& scene) {
  Object* canvas = MakeCanvas(scene, "GameCompleteCanvas", 0);
  canvas->SetTag("UIScreen");
  auto* game = canvas->AddComponent<CompletedGame>();
  game->prefs.displayBackButton = false;
  game->prefs.displayMarbles = true;
  game->prefs.displayAvatar = true;
  game->prefs.displayName = true;
  game->prefs.displayWorld = false;
  for (int i = 0; i < 6; ++i) {
    // Index 0 gives WorldThemes/Complete/MM_BEACH_mastered, and _tryagain for the other array.
    game->masteredMusic[i] = LoadAudioResource(std::string("WorldThemes/Complete/") + kThemeMusic[i] + "_mastered");
    game->tryAgainMusic[i] = LoadAudioResource(std::string("WorldThemes/Complete/") + kThemeMusic[i] + "_tryagain");
  }

  // Without a theme the moor backdrop is used, so the art path does not end in an empty name.
  const std::string theme = WorldBuilder::theme.empty() ? std::string("moor") : WorldBuilder::theme;
  Object* bg = MakeFill(canvas, "background");
  AddPanel(bg, Palette::Sky)->raycastTarget = false;
  AddArtLayer(bg, "themeBackdrop", "ThemeArt/StageBackdrops/" + theme);

  Object* card = MakeBox(canvas, "card", {0.5f, 0.5f}, {0, -40}, {1500, 820});
  auto* cardPanel = AddPanel(card, Palette::Cream.WithAlpha(0.94f), 80);
  cardPanel->outlineWidth = 14;
  cardPanel->outline = Palette::Orange;
  cardPanel->raycastTarget = false;

  // Empty until CompletedGame::Start fills in the text for the result.
  game->info = MakeRef(AddText(MakeBox(card, "info", {0.5f, 1}, {0, -80}, {1300, 120}), "", 96, Palette::Berry));

  // Three star places; the earned ones light up one by one.
  Ref<Object>* stars[] = {&game->firstStar, &game->secondStar, &game->thirdStar};
  const char* names[] = {"firstStar", "secondStar", "thirdStar"};
  for (int i = 0; i < 3; ++i) {
    // The places sit at x -250, 0 and 250, the middle one 25 units higher.
    const float x = -250.f + 250.f * i, y = i == 1 ? 120.f : 95.f;
    // The dim slot stays in view for a star not earned; the gold one, 20 units larger and added
    // after it, covers it once Stars switches it on.
    Image* slot = AddPicture(card, std::string(names[i]) + "Slot", "Interface/star", {0.5f, 0.5f}, {x, y}, {200, 200}, 512);
    slot->color = Color{0.55f, 0.55f, 0.6f, 0.45f};
    Image* gold = AddPicture(card, names[i], "Interface/star", {0.5f, 0.5f}, {x, y}, {220, 220}, 512);
    gold->object().SetActive(false);
    *stars[i] = gold->object().SelfRef();
  }

  // No monster is named here; CompletedGame::Start sets the poses once it has looked up the world.
  Object* monster = AddMonster(scene, card, "worldMonster", "", 10, {0.5f, 0.5f}, {-520, -170}, {380, 380});
  game->worldMonster = MakeRef(monster->GetComponent<Animator>());

  AddMascot(scene, canvas, {1, 0}, {-150, 150}, {300, 300});

  Object* chest = AddChest(card, {520, -190});
  // Inactive until ShowReward, which leaves it hidden at zero stars.
  chest->SetActive(false);
  game->chestAnimation = chest->SelfRef();
  // Needs the chest already built, since the flight keeps references to it as its starting point.
  AddMarbleFlight(scene, chest);
  Object* popup = MakeBox(card, "rewardPopup", {0.5f, 0.5f}, {0, -80}, {700, 110});
  auto* bubble = AddPanel(popup, Palette::White, 60);
  bubble->outlineWidth = 8;
  bubble->outline = Palette::Amber;
  bubble->raycastTarget = false;
  game->rewardText = MakeRef(AddText(MakeFill(popup, "rewardText"), "", 48, Palette::Ink));
  popup->SetActive(false);
  game->rewardPopup = popup->SelfRef();

  Button* replay = MakeButton(card, "replay", "Again", {0.5f, 0}, {-170, 110}, {300, 150}, Palette::Blue, 70);
  // The listener holds a Ref and not a pointer, so a press after the screen is destroyed does
  // nothing.
  replay->AddListener([ref = MakeRef(game)] {
    if (CompletedGame* g = ref.get()) g->GoToStageReplay();
  });
  // CompletedGame::Start shows both buttons once the reward has been worked out.
  replay->object().SetActive(false);
  game->replay = replay->object().SelfRef();
  Button* next = MakeButton(card, "next", "Next", {0.5f, 0}, {170, 110}, {300, 150}, Palette::Grass, 70);
  next->AddListener([ref = MakeRef(game)] {
    if (CompletedGame* g = ref.get()) g->GoToStageSelect();
  });
  next->object().SetActive(false);
  game->next = next->object().SelfRef();
  // Registered by name so callers can start the mastered ending without knowing the class.
  game->RegisterMethod("Mastered", [ref = MakeRef(game)] {
    if (CompletedGame* g = ref.get()) g->Mastered();
  });
}

void BuildEnd(Scene& scene) {
  Object* canvas = MakeCanvas(scene, "EndSceneCanvas", 0);
  canvas->SetTag("UIScreen");
  auto* end = canvas->AddComponent<EndScreen>();
  end->clip = LoadAudioResource("WorldThemes/MARBLEMOOR_end");
  Object* bg = MakeFill(canvas, "background");
  AddPanel(bg, Palette::Sky)->raycastTarget = false;
  AddArtLayer(bg, "hills", "ThemeArt/Landing/hills_landing");
  AddText(MakeBox(canvas, "theEnd", {0.5f, 0.5f}, {0, 200}, {1400, 200}), "You did it!", 150, Palette::Berry);
  // Four monsters cheer with the dancing mascot.
  const char* monsters[] = {"ack", "elp", "yeep", "zababa"};
  // The boxes stand 360 apart, at x -540, -180, 180 and 540.
  for (int i = 0; i < 4; ++i) {
    Object* m = AddMonster(scene, canvas, std::string("monster") + monsters[i], monsters[i], 10.f + 5.f * i, {0.5f, 0},
                           {-540.f + 360.f * i, 300}, {300, 300});
    // No CompletedGame runs in this scene to set a trigger from a result, so the cheer is started
    // while building.
    m->GetComponent<Animator>()->SetTrigger("happy");
  }
  Object* tibo = AddMascot(scene, canvas, {0.5f, 0.5f}, {0, -60}, {320, 320});
  tibo->GetComponent<Animator>()->SetBool("Dance", true);
  Button* exit = MakeButton(canvas, "exitButton", "Worlds", {0.5f, 0}, {0, 110}, {340, 150}, Palette::Orange, 70);
  exit->AddListener([ref = MakeRef(end)] {
    if (EndScreen* e = ref.get()) e->LeaveToWorldSelect();
  });
  exit->object().SetActive(false);
  end->exitButton = exit->object().SelfRef();
}

}  // namespace

void RegisterCompletionScenes(Engine& engine) {
  // CompletedGame::stars is a reference to CompletionFlags::stars, so the game can hand over its
  // result before any CompletedGame exists. It must do so before the screen starts, as Start reads
  // the value.
  GameHooks::setCompletedStars = [](int stars) { CompletedGame::stars = stars; };
  engine.RegisterScene("GameComplete", [](Scene& s) { BuildCompletion(s); });
  engine.RegisterScene("EndScene", [](Scene& s) { BuildEnd(s); });
}

}  // namespace Marblemoor
