#pragma once
// The stage map's screen: its page visit (top-bar choice and history) and
// the scene "StageSelect".
#include "platform/engine.h"
#include "shell/page_visit.h"

namespace Marblemoor {

class StageSelectScreen : public platform::ComponentOf<StageSelectScreen, Lumora::UI::PageVisit> {};

// Registers the scene "StageSelect" and connects the map to the audio.
void RegisterStageSelectScene(platform::Engine& engine);

}  // namespace Marblemoor
