#pragma once
// Puts the theme-art singleton into the base scene "UI", its arrays filled
// with the built-in pictures under "ThemeArt/" in index order.
#include "content/art_by_theme.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace Marblemoor {

// Fills every array from the resource paths: themes in the order water ..
// winter, worlds 1 to 25 as entries 0 to 24, monsters alphabetically. The
// pictures are drawn on first use; the scenery templates are made here.
void FillThemeArt(ArtByTheme& art, platform::Engine& engine);

// Creates the object "ArtByTheme" with the filled singleton in the scene.
void AddThemeArtToBaseScene(platform::Scene& scene);

}  // namespace Marblemoor
