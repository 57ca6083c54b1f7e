#pragma once
// The parts every mini-game's scene has: the main camera, the theme's
// layered scenery (its clouds drifting while the play moves), the interface canvas with the lives and the progress meter,
// the demonstration panel with its close button, and the screen's visit
// record. A game's scene builder makes these first, then its own objects,
// then its game component (so the meter is registered before the game's
// creation step starts the stage).
#include <string>
#include <string_view>

#include "audio/backgrounds/theme_scenery.h"
#include "game/meter_update.h"
#include "game/option_template.h"
#include "platform/engine.h"
#include "platform/renderer2d.h"
#include "platform/touch_area.h"
#include "platform/ui.h"
#include "shell/event_constants.h"

namespace Marblemoor {

class StageGame;
class EffectsOnEvent;

struct StageSceneParts {
  platform::Object* camera = nullptr;
  LayeredQuad* background = nullptr;  // the theme's layered scenery (SetFarPicture)
  platform::Object* canvas = nullptr;     // the game's interface, above the world
  MeterUpdate* meter = nullptr;
  platform::Object* demo = nullptr;       // hidden until the start routine shows it
  platform::Object* demoCard = nullptr;   // where a game draws its demonstration
  platform::Button* demoClose = nullptr;  // bound to the game's EndDemo
  platform::Object* templates = nullptr;  // an inactive holder of option templates
};

// The theme key of the chosen stage's world; "water" when it is unknown.
std::string StageTheme();
// Lives shown: one more icon than the most lives a stage holds, so a lost
// life can be shown empty.
inline constexpr int kHeartIcons = 6;

StageSceneParts BuildStageScene(platform::Scene& scene, const std::string& theme);
// Sparkles at a point each time the event is raised; the sparkle template
// goes under templates. A game may move the point (instancePosition).
EffectsOnEvent* AddCheers(platform::Scene& scene, platform::Object* templates, platform::Vec3 at,
               std::string_view event = EventConstants::questionCorrect);
// The template of a game's options whose body art comes from the theme art
// when the scene is created (the template itself draws none), with the word
// on the art's pale middle (no plate behind it).
platform::Object* BuildThemedOptionTemplate(platform::Object* templates, const std::string& name, OptionLook look);
// A box in the world that measures where options may stand (the game lays
// its options out in it); it takes no touches.
platform::TouchArea2D* AddOptionBounds(platform::Scene& scene, platform::Rect area);
// A drop area: a trigger the dragged options are judged over.
platform::TouchArea2D* AddDropArea(platform::Scene& scene, const std::string& name, platform::Vec3 at,
                                   platform::Vec2 size);

// Binds the close button to the game and the demo to its field, and
// registers the game's "EndDemo" and "Cheat0" ... "Cheat3" by name.
void BindStageParts(const StageSceneParts& parts, StageGame& game);
// Registers the game's methods by name: "EndDemo" and "Cheat0" .. "Cheat3".
void RegisterStageMethods(StageGame& game);

}  // namespace Marblemoor
