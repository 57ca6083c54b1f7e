/*
 * Ties each mini-game's scene name to the function that builds it. Nothing is built while
 * registering: a builder runs only when its lambda is called with a scene.
 */
#include "games/register_games.h"

#include "games/bubble_pop/bubble_pop_scene.h"
#include "games/building/building_scene.h"
#include "games/collection/collection_scene.h"
#include "games/filling/filling_scene.h"
#include "games/matching/matching_scene.h"
#include "games/pairing/pairing_scene.h"
#include "games/sorting/sorting_scene.h"
#include "games/true_or_false/true_or_false_scene.h"

namespace Marblemoor {

void RegisterStageGameScenes(platform::Engine& engine) {
  // The lambdas capture nothing, so they stay valid after this function returns. The string is the
  // name the scene is registered under, so a change here must be matched wherever the scene is
  // asked for.
  engine.RegisterScene("TrueOrFalse", [](platform::Scene& s) { BuildTrueOrFalseScene(s); });
  engine.RegisterScene("Building", [](platform::Scene& s) { BuildBuildingScene(s); });
  engine.RegisterScene("Matching", [](platform::Scene& s) { BuildMatchingScene(s); });
  engine.RegisterScene("BubblePop", [](platform::Scene& s) { BuildBubblePopScene(s); });
  engine.RegisterScene("Collection", [](platform::Scene& s) { BuildCollectionScene(s); });
  engine.RegisterScene("Pairing", [](platform::Scene& s) { BuildPairingScene(s); });
  engine.RegisterScene("Filling", [](platform::Scene& s) { BuildFillingScene(s); });
  engine.RegisterScene("Sorting", [](platform::Scene& s) { BuildSortingScene(s); });
}

}  // namespace Marblemoor
