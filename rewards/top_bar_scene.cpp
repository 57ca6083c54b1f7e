// The top bar's objects in the base scene, and its connections.
#include "platform/image.h"
#include "rewards/reward_count.h"
#include "rewards/top_bar.h"
#include "service/player_hooks.h"
#include "shell/shell_hooks.h"
#include "shell/ui_controller.h"
#include "shell/overlay_screen.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {

constexpr const char* kBoldFont = "Fonts/Andika/AndikaNewBasicBold";

// The icon is centred on its parent and takes no pointer hits, so a press on the picture still
// reaches the button below it.
Image* AddIcon(Object* parent, const std::string& name, const std::string& picture, Vec2 size) {
  Object* o = MakeBox(parent, name, {0.5f, 0.5f}, {0, 0}, size);
  auto* image = o->AddComponent<Image>();
  image->sprite = LoadSpriteResource(picture, 256);
  image->raycastTarget = false;
  return image;
}

// A round button with a picture on it.
Button* RoundButton(Object* parent, const std::string& name, Vec2 pos, float side, Color color,
                    const std::string& picture, Image** icon = nullptr) {
  // The position counts from the canvas's top left corner. The picture takes 62 percent of the
  // side, so a button of 150 gets an icon of 93. The optional icon pointer hands the Image back to
  // callers that change its sprite later.
  Button* b = MakeButton(parent, name, "", {0, 1}, pos, {side, side}, color);
  Image* image = AddIcon(&b->object(), name + "Icon", picture, {side * 0.62f, side * 0.62f});
  if (icon) *icon = image;
  return b;
}

}  // namespace

// Builds the bar in three stages: the objects, each handed to the TopBar as a reference; then a
// first set of prefs; and last the hooks by which the shell and the player service reach the bar.
void AddTopBarToBaseScene(Scene& scene) {
  Object* canvas = MakeCanvas(scene, "TopBarCanvas", 30);
  auto* bar = canvas->AddComponent<TopBar>();
  bar->backIcon = LoadSpriteResource("Interface/back", 256);
  bar->leaveIcon = LoadSpriteResource("Interface/leave", 256);

  Object* appBar = MakeBox(canvas, "appBar", {0.5f, 1}, {0, -70}, {1920, 140});
  auto* strip = AddPanel(appBar, TopBar::kBarColor, 0);
  strip->raycastTarget = false;
  bar->appBar = appBar->SelfRef();
  bar->barBackground = MakeRef(strip);

  // The controller is looked up at the moment of the press and may be missing, in which case
  // nothing happens.
  auto back = [](UIController* ui) {
    if (ui) ui->Back();
  };
  Image* backIcon = nullptr;
  Button* backBtn = RoundButton(canvas, "backBtn", {90, -70}, 112, Palette::Orange, "Interface/back", &backIcon);
  backBtn->AddListener([back] { back(UIController::getInstance()); });
  bar->backBtn = backBtn->object().SelfRef();
  bar->backImage = MakeRef(backIcon);
  Image* raisedIcon = nullptr;
  // The larger twin of backBtn, with the same action. UpdateTopBar shows one of them at most and
  // gives both icons the same sprite, so both Images must be connected.
  Button* raisedBack =
      RoundButton(canvas, "raisedBackBtn", {100, -100}, 150, Palette::Orange, "Interface/back", &raisedIcon);
  raisedBack->AddListener([back] { back(UIController::getInstance()); });
  bar->raisedBackBtn = raisedBack->object().SelfRef();
  bar->raisedBackImage = MakeRef(raisedIcon);

  auto mute = [] {
    if (TopBar* b = TopBar::instance.get()) b->MuteBackgroundAudio();
  };
  Button* muteBtn = RoundButton(canvas, "muteBtn", {225, -70}, 112, Palette::Blue, "Interface/music");
  muteBtn->AddListener(mute);
  bar->muteBtn = muteBtn->object().SelfRef();
  // A second picture laid over the button's music icon. RefreshMuteIcons shows it while the music
  // is off; the icon below stays as it is.
  bar->muteIcon = AddIcon(&muteBtn->object(), "muteIcon", "Interface/musicOff", {90, 90})->object().SelfRef();
  // RoundButton measures from the left, so 1820 on the 1920 wide strip puts the centre 100 from
  // the right edge.
  Button* raisedMute = RoundButton(canvas, "raisedMuteBtn", {1820, -100}, 150, Palette::Blue, "Interface/music");
  raisedMute->AddListener(mute);
  bar->raisedMuteBtn = raisedMute->object().SelfRef();
  bar->raisedMuteIcon = AddIcon(&raisedMute->object(), "raisedMuteIcon", "Interface/musicOff", {120, 120})->object().SelfRef();

  // The player: a round badge with the first letter of the name, and the name.
  Object* avatar = MakeBox(canvas, "avatar", {0, 1}, {360, -70}, {104, 104});
  auto* badge = AddPanel(avatar, Palette::Berry, 52);
  badge->outlineWidth = 6;
  badge->outline = Palette::White;
  badge->raycastTarget = false;
  bar->avatarLetter = MakeRef(AddText(MakeFill(avatar, "avatarLetter"), "", 62, Palette::White));
  bar->avatar = avatar->SelfRef();
  bar->nameText = MakeRef(AddText(MakeBox(canvas, "nameText", {0, 1}, {590, -70}, {320, 100}), "", 52,
                                  Palette::White, TextAlign::Left));

  // The world title, stage label, alert and the two selection prompts share this place in the
  // middle of the bar. The prefs and the alert decide which is visible, so a screen should ask for
  // one of them.
  bar->worldText = MakeRef(AddText(MakeBox(canvas, "worldText", {0.5f, 1}, {0, -70}, {700, 110}), "", 66, Palette::White));
  Object* stage = MakeBox(canvas, "stageIndicator", {0.5f, 1}, {0, -70}, {900, 110});
  bar->stageIndicator = stage->SelfRef();
  bar->stageText = MakeRef(AddText(MakeFill(stage, "stageText"), "", 54, Palette::White));
  bar->alertText = MakeRef(AddText(MakeBox(canvas, "alertText", {0.5f, 1}, {0, -70}, {1000, 120}), "", 72,
                                   Palette::White));
  // Must be hidden before UpdateTopBar runs below: that method takes a visible alert text as a
  // running alert and would leave the avatar and name showing.
  bar->alertText->object().SetActive(false);
  bar->playerSelect = MakeRef(AddText(MakeBox(canvas, "playerSelect", {0.5f, 1}, {0, -70}, {900, 110}),
                                      "Who is playing?", 64, Palette::White));
  bar->classSelect = MakeRef(AddText(MakeBox(canvas, "classSelect", {0.5f, 1}, {0, -70}, {900, 110}),
                                     "Pick your class", 64, Palette::White));

  // Marbles: the counter on a cream pill with a marble.
  Object* marbles = MakeBox(canvas, "marbles", {1, 1}, {-480, -70}, {300, 104});
  auto* pill = AddPanel(marbles, Palette::Cream, 52);
  pill->outlineWidth = 6;
  pill->outline = Palette::Amber;
  pill->raycastTarget = false;
  Object* marbleIcon = MakeBox(marbles, "marbleIcon", {0, 0.5f}, {52, 0}, {92, 92});
  auto* mi = marbleIcon->AddComponent<Image>();
  mi->sprite = LoadSpriteResource("Items/marble", 256);
  mi->raycastTarget = false;
  // Large, bold and dark on cream: a number a young reader can pick out.
  Text* amount = AddText(MakeBox(marbles, "amountText", {0, 0.5f}, {190, 0}, {190, 96}), "0", 72, Palette::Ink);
  amount->font = kBoldFont;
  // The counter lives on the marbles object itself and writes into amountText, which starts at
  // "0".
  auto* counter = marbles->AddComponent<RewardCount>();
  counter->amountText = MakeRef(amount);
  bar->marbles = marbles->SelfRef();

  Button* store = MakeButton(canvas, "storeBtn", "Shop", {1, 1}, {-250, -70}, {170, 104}, Palette::Grass, 46);
  store->AddListener([] {
    if (auto* o = OverlayScreen::instance.get()) o->ShowStore(true);
  });
  bar->storeBtn = store->object().SelfRef();
  Button* bag = MakeButton(canvas, "bagBtn", "Bag", {1, 1}, {-80, -70}, {150, 104}, Palette::Berry, 46);
  bag->AddListener([] {
    if (TopBar* b = TopBar::instance.get()) {
      // Opening the bag by hand settles the pending book: the marker goes, and a later alert will
      // not open the backpack for it.
      b->displayBook = false;
      if (b->bookMarker) b->bookMarker->SetActive(false);
    }
    if (auto* o = OverlayScreen::instance.get()) o->ShowInventory(true);
  });
  bar->bagBtn = bag->object().SelfRef();
  // A child of the bag button, so it disappears with the button when a screen hides it.
  Object* marker = MakeBox(&bag->object(), "bookMarker", {1, 1}, {-8, -8}, {44, 44});
  AddPanel(marker, Palette::Red, 22)->raycastTarget = false;
  AddText(MakeFill(marker, "bookMarkerText"), "!", 36, Palette::White);
  marker->SetActive(false);
  bar->bookMarker = marker->SelfRef();

  Object* heart = MakeBox(canvas, "heartEffect", {0.5f, 0.5f}, {0, 0}, {360, 360});
  auto* hi = heart->AddComponent<Image>();
  hi->sprite = LoadSpriteResource("Interface/heart", 512);
  hi->raycastTarget = false;
  // Stays hidden except while TopBar's Hearts routine flashes it, 0.75 seconds for each heart.
  heart->SetActive(false);
  bar->heartEffect = heart->SelfRef();

  // Until the first screen applies its choice, only the bar's frame shows.
  TopBarPrefs none;
  none.displayBar = false;
  none.displayBackButton = none.displayMuteButton = false;
  // Runs after all the references are set, because UpdateTopBar skips empty ones and a part
  // connected later would stay visible.
  bar->UpdateTopBar(none);

  using Lumora::UI::ShellHooks;
  // Like the hooks after it, this looks the instance up when called, so it gives the right answer
  // after the bar has been destroyed too.
  ShellHooks::topBarExists = [] { return static_cast<bool>(TopBar::instance); };
  ShellHooks::applyTopBarPrefs = [](const TopBarPrefs& p) {
    if (TopBar* b = TopBar::instance.get()) b->UpdateTopBar(p);
  };
  ShellHooks::clearTopBarPlayer = [] {
    if (TopBar* b = TopBar::instance.get()) b->ClearPlayer();
  };
  ShellHooks::removeTopBarAlert = [] {
    if (TopBar* b = TopBar::instance.get()) b->RemoveAlert();
  };
  using Lumora::API::PlayerHooks;
  PlayerHooks::forceSync = [] {
    if (TopBar* b = TopBar::instance.get()) b->ForceSync();
  };
  // Goes straight to the counter's own instance, not through the bar; without a counter the call
  // does nothing.
  PlayerHooks::addMarbles = [](int64_t n) {
    if (RewardCount* c = RewardCount::instance.get()) c->AddMarbles(n);
  };
  PlayerHooks::showBookMarker = [] {
    if (TopBar* b = TopBar::instance.get()) {
      // The flag is read by animateAlert, which opens the backpack on its books once the first
      // wait is over. The red marker shows the same state to the player until then or until the
      // bag is pressed.
      b->displayBook = true;
      if (b->bookMarker) b->bookMarker->SetActive(true);
    }
  };
}

}  // namespace Marblemoor
