/*
 * Lays out the two picture-code screens and registers the four sign-in scenes. Both builders
 * create an EnterCode component and fill its slot icons, picture buttons and Undo and Next
 * buttons; EnterCode attaches the listeners when it starts. The class screen has one shared set of
 * pictures that fills the slots in order, while the player screen gives each slot its own row of
 * pictures. Registration also resets the static sign-in state and connects the saved-class
 * question to EnterCode::Load.
 */
#include "accounts/signin/code_screens.h"

#include "accounts/home/home_screen_parts.h"
#include "accounts/signin/class_select_screen.h"
#include "accounts/signin/enter_code.h"
#include "accounts/signin/player_select_screen.h"
#include "accounts/signin/sign_in_parts.h"
#include "platform/engine.h"
#include "shell/shell_hooks.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {
// An empty slot: a soft white tile; its "icon" child shows the picture.
Ref<Object> MakeSlot(Object* parent, const std::string& name, Vec2 at, float side) {
  // Returns the icon and not the slot: EnterCode shows and hides the icon while the pale tile
  // behind it stays visible. EnterCode also needs the Panel on the icon and finds the child by the
  // name "picture", so both must be kept.
  Object* slot = MakeBox(parent, name, {0.5f, 0.5f}, at, {side, side});
  auto* face = AddPanel(slot, Palette::White.WithAlpha(0.7f), side * 0.2f);
  face->outlineWidth = 6;
  face->outline = Palette::Ink.WithAlpha(0.3f);
  face->raycastTarget = false;
  Object* icon = MakeFill(slot, "icon");
  AddPanel(icon, Palette::White, side * 0.2f)->raycastTarget = false;
  Object* pic = MakeBox(icon, "picture", {0.5f, 0.5f}, {0, 0}, {side * 0.86f, side * 0.86f});
  pic->AddComponent<Image>()->raycastTarget = false;
  icon->SetActive(false);
  return icon->SelfRef();
}

// A picture button: the monster on a disc of its colour.
CodeButton MakePictureButton(Object* parent, const std::string& name, int code, int slot, Vec2 at, float side) {
  // The returned CodeButton carries the picture and colour along with the code, so EnterPicture
  // can copy the look into a slot without looking the code up again.
  const CodePicture& look = CodePictureOf(code);
  Object* box = MakeBox(parent, name, {0.5f, 0.5f}, at, {side, side});
  auto* face = AddPanel(box, look.color, side * 0.22f);
  face->outlineWidth = 6;
  face->outline = Palette::White;
  Object* pic = MakeBox(box, "picture", {0.5f, 0.5f}, {0, 0}, {side * 0.86f, side * 0.86f});
  auto* image = pic->AddComponent<Image>();
  image->sprite = CodeSprite(code);
  image->raycastTarget = false;
  CodeButton b;
  b.code = code;
  b.index = slot;
  // CodeButton holds a pointer to a non-const Sprite. The cast shares ownership with the image's
  // sprite and makes no copy; a missing sprite becomes null.
  b.picture = image->sprite ? std::const_pointer_cast<Sprite>(image->sprite) : nullptr;
  b.color = look.color;
  b.button = MakeRef(box->AddComponent<Button>());
  return b;
}

EnterCode* MakeCodeScreen(Scene& scene, const std::string& canvasName, const std::string& title, CodeType type) {
  Object* canvas = MakeHomeCanvas(scene, canvasName, false);
  auto* code = canvas->AddComponent<EnterCode>();
  code->codeType = type;
  MakeTitle(canvas, title);
  MakeBackButton(canvas);
  return code;
}
}  // namespace

void BuildClassCodeScreen(Scene& scene) {
  EnterCode* code = MakeCodeScreen(scene, "ClassCodeCanvas", "Tap your class code!", CodeType::Class);
  Object* canvas = &code->object();
  // Slot 0 is centred at x = -345 and slot 1 at -115. With tiles 200 wide, a step of 230 leaves a
  // gap of 30. Changing kCodeSlots shifts the row off centre unless the start value changes too.
  for (int i = 0; i < kCodeSlots; ++i)
    code->iconArray.push_back(MakeSlot(canvas, "slot" + std::to_string(i), {-345.f + 230.f * i, 180}, 200));
  code->backButton = MakeRef(MakeButton(canvas, "deleteButton", "Undo", {0.5f, 0.5f}, {620, 180}, {240, 170},
                                        Palette::Red, 56));
  // The slot argument is 0 for each button because a class code ignores it and fills slots by
  // codeIndex. The centres run -700, -420 and so on, which leaves 30 between buttons 250 wide.
  for (int c = 0; c < kCodePictures; ++c)
    code->codeButtons.push_back(
        MakePictureButton(canvas, "picture" + std::to_string(c), c, 0, {-700.f + 280.f * c, -150}, 250));
  code->nextButton =
      MakeRef(MakeButton(canvas, "nextButton", "Next", {1, 0}, {-250, 120}, {380, 170}, Palette::Hill, 72));
}

void BuildPlayerCodeScreen(Scene& scene) {
  EnterCode* code = MakeCodeScreen(scene, "PlayerCodeCanvas", "Tap your player code!", CodeType::Player);
  Object* canvas = &code->object();
  // One row per slot: its icon on the left, then the full set of pictures, each button carrying
  // the row as its slot. Rows 0, 1 and 2 lie at y = 230, 40 and -150, so tiles 170 high are 20
  // apart.
  for (int row = 0; row < kCodeSlots; ++row) {
    const float y = 230.f - 190.f * row;
    code->iconArray.push_back(MakeSlot(canvas, "slot" + std::to_string(row), {-760, y}, 170));
    for (int c = 0; c < kCodePictures; ++c)
      code->codeButtons.push_back(MakePictureButton(canvas, "picture" + std::to_string(row) + "_" + std::to_string(c), c,
                                                    row, {-480.f + 200.f * c, y}, 170));
  }
  code->backButton = MakeRef(MakeButton(canvas, "deleteButton", "Undo", {0.5f, 0.5f}, {790, 140}, {240, 170},
                                        Palette::Red, 56));
  code->nextButton =
      MakeRef(MakeButton(canvas, "nextButton", "Next", {0.5f, 0.5f}, {790, -200}, {240, 240}, Palette::Hill, 72));
}

void RegisterSignInScreens(Engine& e) {
  // These are static and outlive any screen, so values from an earlier registration would
  // otherwise carry over. Only memory is cleared; the classes saved in the preferences stay and
  // come back with Load.
  EnterCode::codeList.clear();
  EnterCode::classList.clear();
  EnterCode::avatarList.clear();
  EnterCode::selectedPlayer = nlohmann::json();
  EnterCode::groupID.clear();
  PlayerSelectScreen::roster = nlohmann::json::array();
  e.RegisterScene("ClassCode", [](Scene& s) { BuildClassCodeScreen(s); });
  e.RegisterScene("PlayerCode", [](Scene& s) { BuildPlayerCodeScreen(s); });
  e.RegisterScene("ClassSelect", [](Scene& s) { BuildClassSelectScreen(s); });
  e.RegisterScene("PlayerSelect", [](Scene& s) { BuildPlayerSelectScreen(s); });
  // The answer has side effects: Load also refills the remembered lists and, when a class is
  // saved, stores the player type.
  ShellHooks::hasSavedClassCodes = [] { return EnterCode::Load(); };
}

}  // namespace Marblemoor
