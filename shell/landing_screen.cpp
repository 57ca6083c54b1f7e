// The landing screen: the first thing a child sees.
#include "platform/device.h"
#include "platform/image.h"
#include "platform/ui.h"
#include "shell/base_scene.h"
#include "platform/prefs.h"
#include "shell/page_visit.h"
#include "shell/shell_hooks.h"
#include "shell/ui_route_controller.h"
#include "shell/widgets.h"

namespace Lumora::UI {

using namespace platform;

namespace {
void Route(const char* name) {
  if (auto* routes = UIRouteController::getInstance()) routes->InvokeRoute(name);
}

void AddMarble(Object* parent, const std::string& name, Vec2 anchor, Vec2 pos, float size, Color c) {
  Object* m = MakeBox(parent, name, anchor, pos, {size, size});
  auto* p = AddPanel(m, c, size / 2);
  p->outlineWidth = size * 0.08f;
  p->outline = Palette::White;
  p->raycastTarget = false;
  // A shine spot makes it read as a glass marble.
  AddPanel(MakeBox(m, name + "Shine", {0.32f, 0.68f}, {0, 0}, {size * 0.26f, size * 0.26f}),
           Palette::White.WithAlpha(0.85f), size * 0.13f)
      ->raycastTarget = false;
}

// A monster of the game standing with its feet at footY (canvas units from
// the bottom). A missing picture leaves the hill empty.
void AddMonster(Object* parent, const std::string& name, const std::string& monster, float x, float footY,
                float size) {
  auto sprite = LoadSpriteResource("ThemeArt/Monsters/" + monster + "/happy", 512);
  if (!sprite) return;
  // The pictures leave about a twentieth of their height below the feet.
  Object* o = MakeBox(parent, name, {0.5f, 0}, {x, footY + size * 0.45f}, {size, size});
  auto* image = o->AddComponent<Image>();
  image->sprite = sprite;
  image->raycastTarget = false;
}
}  // namespace

// The landing screen's start: no player name is kept, the welcome line plays.
class LandingScreen : public ComponentOf<LandingScreen> {
 protected:
  void Start() override {
    engine().prefs().SetString("playerName", "");
    ShellHooks::Call(ShellHooks::playPhrase, std::string("welcometoMM"));
  }
};

void BuildLandingScreen(Scene& scene) {
  Object* canvas = MakeCanvas(scene, "LandingCanvas", 0);
  canvas->SetTag("UIScreen");
  auto* visit = canvas->AddComponent<PageVisit>();
  visit->prefs.displayBar = false;
  canvas->AddComponent<LandingScreen>();

  Object* bg = MakeFill(canvas, "background");
  AddPanel(bg, Palette::Sky)->raycastTarget = false;
  AddPanel(MakeBox(bg, "sunGlow", {1, 1}, {-110, -100}, {330, 330}), Palette::White.WithAlpha(0.35f), 165)
      ->raycastTarget = false;
  AddPanel(MakeBox(bg, "sun", {1, 1}, {-110, -100}, {230, 230}), Palette::Sun, 115)->raycastTarget = false;
  // Clouds and hills are drawn art (assets/art/ThemeArt/Landing), like the
  // monsters standing on them.
  AddArtLayer(bg, "clouds", "ThemeArt/Landing/clouds");
  AddArtLayer(bg, "hills", "ThemeArt/Landing/hills_landing");

  Object* banner = MakeBox(canvas, "titleBanner", {0.5f, 1}, {0, -230}, {1180, 250});
  auto* bannerPanel = AddPanel(banner, Palette::Cream, 125);
  bannerPanel->outlineWidth = 12;
  bannerPanel->outline = Palette::Orange;
  bannerPanel->raycastTarget = false;
  AddText(MakeFill(banner, "titleText"), "Marblemoor", 170, Palette::Berry);
  AddMarble(canvas, "marbleLeft", {0.5f, 1}, {-700, -230}, 130, Palette::Blue);
  AddMarble(canvas, "marbleRight", {0.5f, 1}, {700, -230}, 130, Palette::Berry);
  AddMarble(canvas, "marbleSmall", {0.5f, 1}, {-640, -360}, 70, Palette::Orange);
  // Monsters out on the hills with their marbles.
  AddMonster(canvas, "monsterLeft", "ack", -700, 200, 270);
  AddMonster(canvas, "monsterSmall", "yeep", -400, 202, 190);
  AddMonster(canvas, "monsterRight", "elp", 470, 242, 280);
  AddMarble(canvas, "hillMarbleA", {0.5f, 0}, {-540, 258}, 80, Palette::Blue);
  AddMarble(canvas, "hillMarbleB", {0.5f, 0}, {-285, 248}, 60, Palette::Sun);
  AddMarble(canvas, "hillMarbleC", {0.5f, 0}, {650, 298}, 80, Palette::Berry);

  Button* play = MakeButton(canvas, "playButton", "PLAY", {0.5f, 0.5f}, {0, -90}, {520, 260}, Palette::Orange, 120);
  play->AddListener([] { Route("CheckForSavedClassCodes"); });

  Button* grownUps = MakeButton(canvas, "teacherLoginButton", "Grown-ups", {1, 0}, {-200, 150}, {320, 110},
                                Palette::Blue, 44);
  grownUps->AddListener([] { Route("GoTo_Login"); });

  Button* privacy = MakeButton(canvas, "privacyButton", "Privacy", {0, 0}, {170, 70}, {260, 80}, Palette::Hill, 36);
  privacy->AddListener([] { Route("WebLaunch_PrivayLink"); });
  Button* terms = MakeButton(canvas, "termsButton", "Terms", {0, 0}, {450, 70}, {260, 80}, Palette::Hill, 36);
  terms->AddListener([] { Route("WebLaunch_TermsLink"); });

  Object* version = MakeBox(canvas, "versionText", {1, 0}, {-130, 40}, {240, 50});
  AddText(version, "v" + Device::AppVersion(), 34, Palette::White, TextAlign::Right);
}

}  // namespace Lumora::UI
