#pragma once
// A world monster as a rig: its three pose pictures (neutral, happy, sad)
// are the shapes of the symbol "face", switched by SymbolSwap hooks as the
// states are entered, over a "rig" child whose pivot is at the monster's
// feet, so a breath, a hop, a chomp and a slump all grow from the ground.
// Its effects: "cheer" (stars, on Happy) and "sulk" (little drops, on Sad).
//
// Parameters: the triggers "happy", "sad", "eat" and "neutral".
// Base layer: Idle (neutral face, a slow breath); Happy (two hops, happy
// face, stars) and then Cheerful (happy face, a gentle sway, looping); Sad
// (sad face, a slump and a slow sigh, drops, looping); Eat (a chomp with the
// happy face, then Idle). "neutral" brings it back to Idle from any state.
#include <functional>
#include <memory>
#include <string>

#include "audio/characters/rigs.h"
#include "platform/image.h"

namespace Marblemoor {

inline constexpr const char* kMonsterPoses[] = {"neutral", "happy", "sad"};

std::shared_ptr<const platform::AnimatorController> MonsterController();

// `monster`: the lower-case monster name; its built-in pictures
// (ThemeArt/Monsters/<monster>/<pose>) are the faces. Empty: no faces yet
// (SetMonsterPoses gives them).
platform::Object* BuildWorldMonster(platform::Engine& e, const RigOptions& o, const std::string& monster);

// Gives the rig its faces: pose(name) for each of "neutral", "happy" and
// "sad"; a pose it gives no picture for keeps the one the rig has.
using PoseLookup = std::function<std::shared_ptr<const platform::Sprite>(const std::string& pose)>;
void SetMonsterPoses(platform::Object& monster, const PoseLookup& pose);
// The built-in pictures of a monster (any case) as a pose lookup.
PoseLookup BuiltInMonsterPoses(const std::string& monster);

}  // namespace Marblemoor
