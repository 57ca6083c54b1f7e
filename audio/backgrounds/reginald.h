#pragma once
// Reginald, the creature of the hiding-place game, and the scene "Caves"
// that stages him: a layered cave background with parallax, two hiding
// places a screen apart, the jar, and the BackgroundController.
#include <memory>

#include "audio/characters/rigs.h"

namespace Marblemoor {

// Hidden (or peeking, when "hideHeight" is above 0.5) behind his spot;
// "reveal" pops him up, then he runs off to the right at "runSpeed"
// (TranslateOnMove), dances while "gameComplete" is set, or celebrates
// while "seriesComplete" is set; "hide" hides him again.
// groundHeight: where his centre is when his feet are on the ground (he
// settles there as he starts to run).
std::shared_ptr<const platform::AnimatorController> ReginaldController(float groundHeight);
platform::Object* BuildReginald(platform::Engine& e, const RigOptions& o, float groundHeight);

// The caves without the screen around them: the layered cave, the two
// hiding places, the jar (a tap on it starts the transition), Reginald,
// two fireflies and the BackgroundController.
void BuildCavesStage(platform::Scene& scene);
// Registers the screen "Caves" (route "GoTo_Caves"): the stage and the
// screen's PageVisit, with the back button.
void RegisterCavesScene(platform::Engine& engine);

}  // namespace Marblemoor
