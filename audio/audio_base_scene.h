#pragma once
// The audio part of the base scene "UI".
#include "platform/scene.h"

namespace Marblemoor {

// Creates the object "AudioController" with the controller and its four
// players ("soundBackground", "soundVoices", "soundEFX", "soundEFX2" as
// children), and the object "FeedbackBank"; wires the shell's audio hooks
// (world theme music, spoken warnings).
void AddAudioToBaseScene(platform::Scene& scene);

}  // namespace Marblemoor
