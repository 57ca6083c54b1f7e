#pragma once
// A theme's layered scenery from the theme art: the far sky (and what lies
// far off), a drifting layer (clouds, motes, snow), the hills and the near
// props (ThemeArt/Backgrounds/<theme>, ThemeArt/Scenery/<theme>/). The
// mini-games paint the still scene (far, hills and corner props, one
// picture: they never move apart there) with the drifting layer over it;
// the stage map paints the clouds, the hills and the world's own props over
// its backdrop and slides them at their own depths as the map scrolls.
#include <string>
#include <utility>
#include <vector>

#include "audio/backgrounds/layered_material.h"
#include "audio/backgrounds/parallax.h"
#include "audio/backgrounds/quiet_drift.h"
#include "platform/engine.h"

namespace Marblemoor {

// The material's texture properties of the scenery layers.
inline constexpr const char* kFarLayer = "_Far";
inline constexpr const char* kDriftLayer = "_Drift";
inline constexpr const char* kHillsLayer = "_Hills";
inline constexpr const char* kNearLayer = "_Near";

// Resource path of one of a theme's layers ("drift", "hills").
std::string SceneryLayerPath(const std::string& theme, const std::string& layer);

// Fills the layered surface on its own object with built-in pictures when
// the object wakes, so a template that names them costs nothing until it is
// spawned. `layers`: (texture property, resource path), painted in order.
class SceneryLayers : public platform::ComponentOf<SceneryLayers> {
 public:
  std::vector<std::pair<std::string, std::string>> layers;
  int maxSide = 1920;

 protected:
  void Awake() override;
};

struct ThemeBackdrop {
  LayeredQuad* quad = nullptr;
  Parallax* parallax = nullptr;
  QuietDrift* drift = nullptr;
};

// Canvas units a second the mini-games' drifting layer moves.
inline constexpr float kBackdropDrift = 3;

// A mini-game's backdrop: one quad filling the camera's view at depth 50,
// the theme's still scene and its drifting layer, drifting while the rest of
// the screen moves (QuietDrift::onlyWhileWorldMoves), so it adds no frames
// to a screen that is otherwise still.
ThemeBackdrop BuildThemeBackdrop(platform::Scene& scene, const std::string& theme);
// Gives the backdrop another far picture (the theme art's background).
void SetFarPicture(LayeredQuad* quad, std::shared_ptr<const platform::Sprite> picture);

}  // namespace Marblemoor
