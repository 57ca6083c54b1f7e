#pragma once
// The kinds of scene characters.
namespace Marblemoor {

enum class Actor { tibo = 0, thoughtBubble = 1, positionMarker = 2, beaver = 3, log = 4, jar = 5, firefly = 6 };

}  // namespace Marblemoor
