#pragma once
// The start the two map screens (world select and the stage map) share: a
// full-screen canvas tagged as a screen, its page visit showing the world
// title, the Marbles, the player's avatar and name and the shop and bag
// buttons, and a sky filling the screen behind everything else.
#include <string>

#include "platform/engine.h"
#include "shell/top_bar_prefs.h"

namespace Marblemoor {

template <class Visit>
struct MapScreen {
  platform::Object* canvas = nullptr;
  Visit* visit = nullptr;
  platform::Object* sky = nullptr;  // the first child of the canvas
};

platform::Object* MakeMapCanvas(platform::Scene& scene, const std::string& name);
void ShowMapTopBar(TopBarPrefs& prefs);
platform::Object* AddSky(platform::Object* canvas, const std::string& name);

// Visit is the screen's page visit (Lumora::UI::PageVisit or a kind of it).
template <class Visit>
MapScreen<Visit> MakeMapScreen(platform::Scene& scene, const std::string& canvasName, const std::string& skyName) {
  platform::Object* canvas = MakeMapCanvas(scene, canvasName);
  Visit* visit = canvas->AddComponent<Visit>();
  ShowMapTopBar(visit->prefs);
  return {canvas, visit, AddSky(canvas, skyName)};
}

}  // namespace Marblemoor
