/*
 * Builds the base scene in code: first the singleton objects, then the loading screen, the
 * overlays and the dialog, and last the parts supplied by the caller. The settings are copied into
 * the components that use them, while the loading widgets and overlay panels are handed to their
 * controllers as references. The controllers can then drive these objects without searching the
 * scene for them.
 */
#include "shell/base_scene.h"

#include "platform/ui.h"
#include "shell/config.h"
#include "shell/dialog_overlay.h"
#include "shell/event_manager.h"
#include "shell/exception_handler.h"
#include "shell/overlay_screen.h"
#include "shell/ui_controller.h"
#include "shell/ui_route_controller.h"
#include "shell/widgets.h"

namespace Lumora::UI {

using namespace platform;

namespace {
void BuildLoadingScreen(Scene& scene, UIController* ui) {
  Object* canvas = MakeCanvas(scene, "LoadingCanvas", 50);
  Object* screen = MakeFill(canvas, "loadingScreen");
  AddPanel(screen, Palette::Sky);
  // Soft hills along the bottom.
  AddArtLayer(screen, "hills", "ThemeArt/Landing/hills_loading");
  // Three marbles that hint at the game while it loads.
  const Color marbles[] = {Palette::Berry, Palette::Sun, Palette::Blue};
  // The marbles stand 140 apart around the centre, at x = -140, 0 and 140.
  for (int i = 0; i < 3; ++i) {
    auto* p = AddPanel(MakeBox(screen, "marble" + std::to_string(i), {0.5f, 0.5f}, {-140.f + 140 * i, 170}, {100, 100}),
                       marbles[i], 50);
    p->outlineWidth = 6;
    p->outline = Palette::White;
  }
  Object* text = MakeBox(screen, "loadingText", {0.5f, 0.5f}, {0, 10}, {1500, 120});
  ui->loadingText = MakeRef(AddText(text, "Loading...", 76, Palette::Ink));
  Object* remaining = MakeBox(screen, "remainingText", {0.5f, 0.5f}, {0, -90}, {1500, 80});
  ui->remainingText = MakeRef(AddText(remaining, "", 44, Palette::Ink));
  Object* bar = MakeBox(screen, "loadingBar", {0.5f, 0.5f}, {0, -190}, {900, 56});
  auto* track = AddPanel(bar, Palette::White, 28);
  track->outlineWidth = 5;
  track->outline = Palette::Ink.WithAlpha(0.35f);
  // The fill is 880 by 40 inside a 900 by 56 track, which leaves a rim of 10 at each end and 8
  // above and below.
  Object* fill = MakeBox(bar, "foreground", {0.5f, 0.5f}, {0, 0}, {880, 40});
  auto* fillImage = fill->AddComponent<Image>();
  fillImage->color = Palette::Orange;
  // The bar starts empty; the controller reaches this image through its foreground reference.
  fillImage->fillAmount = 0;
  ui->foreground = MakeRef(fillImage);
  ui->loadingBar = bar->SelfRef();
  ui->loadingScreen = screen->SelfRef();
}
}  // namespace

void BuildBaseScene(Scene& scene, const BaseSceneSettings& settings) {
  // An engine must be current before this is called, since every object below is created through
  // it.
  Engine& e = *Engine::Current();
  Object* configObj = e.CreateObjectIn(scene, "Config");
  auto* config = configObj->AddComponent<Config>();
  // Config::Start picks one of these two texts and lays the overrides over it, so all three must
  // be set before the start steps run.
  config->iOS_Development = settings.developmentConfig;
  config->iOS_Production = settings.releaseConfig;
  config->overrides = settings.configOverrides;
  e.CreateObjectIn(scene, "EventManager")->AddComponent<Marblemoor::EventManager>();
  auto* handler = e.CreateObjectIn(scene, "ExceptionHandler")->AddComponent<ExceptionHandler>();
  handler->makeClient = settings.makeCrashClient;
  e.CreateObjectIn(scene, "UIRouteController")->AddComponent<UIRouteController>();
  Object* controllerObj = e.CreateObjectIn(scene, "UIController");
  auto* ui = controllerObj->AddComponent<UIController>();
  // The controller has to exist by now, because the loading screen stores its references in it.
  BuildLoadingScreen(scene, ui);

  Object* overlays = MakeCanvas(scene, "OverlayCanvas", 40);
  auto* overlay = overlays->AddComponent<OverlayScreen>();
  Object* store = MakeFill(overlays, "Store");
  // Both overlays start hidden, and OverlayScreen keeps references to them.
  store->SetActive(false);
  Object* inventory = MakeFill(overlays, "Inventory");
  inventory->SetActive(false);
  overlay->storeOverlay = store->SelfRef();
  overlay->inventoryOverlay = inventory->SelfRef();

  DialogOverlay::Build(MakeCanvas(scene, "DialogCanvas", 100));
  // Extras run last, so they can rely on the objects above existing. Each entry must hold a
  // callable, as calling an empty std::function throws.
  for (auto& extra : settings.extras) extra(scene);
}

}  // namespace Lumora::UI
