#pragma once
// The scene "Pairing": the theme's background, the theme's card template,
// the demonstration (one card gliding onto its twin), hearts and the meter.
#include <string>

#include "game/option_template.h"
#include "platform/scene.h"

namespace Marblemoor {

// The look of a Pairing card in a theme: the theme's card art, a picture
// above a word, draggable.
OptionLook PairingCardLook(const std::string& theme);

void BuildPairingScene(platform::Scene& scene);

}  // namespace Marblemoor
