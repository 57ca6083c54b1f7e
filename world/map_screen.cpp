/*
 * Supplies the untemplated steps that MakeMapScreen runs for any kind of visit: the tagged canvas,
 * the top bar switches and the sky.
 */
#include "world/map_screen.h"

#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

Object* MakeMapCanvas(Scene& scene, const std::string& name) {
  Object* canvas = MakeCanvas(scene, name, 0);
  canvas->SetTag("UIScreen");
  return canvas;
}

void ShowMapTopBar(TopBarPrefs& prefs) {
  prefs.displayWorld = true;
  prefs.displayMarbles = true;
  prefs.displayAvatar = true;
  prefs.displayName = true;
  prefs.displayStoreBtn = true;
  prefs.displayBagBtn = true;
}

Object* AddSky(Object* canvas, const std::string& name) {
  Object* sky = MakeFill(canvas, name);
  // The sky covers the whole screen, so it must not be a target for presses.
  AddPanel(sky, Palette::Sky)->raycastTarget = false;
  return sky;
}

}  // namespace Marblemoor
