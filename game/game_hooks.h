#pragma once
// Where the stage rules reach screens built beside them: the completion
// screen, world select and the backpack. Each sets its hook when it is
// loaded; an unset hook does nothing.
#include <functional>

#include <nlohmann/json.hpp>

namespace Marblemoor {

struct GameHooks {
  // The completion screen shows this many stars (CompletedGame.stars).
  static inline std::function<void(int)> setCompletedStars;
  // World select stops offering the placement test (WorldSelect.placementDisabled).
  static inline std::function<void()> disablePlacement;
  // A granted book joins the backpack and the store's lists update.
  static inline std::function<void(const nlohmann::json& storeItem)> addBookToBackpack;

  static void Reset() {
    setCompletedStars = nullptr;
    disablePlacement = nullptr;
    addBookToBackpack = nullptr;
  }
};

}  // namespace Marblemoor
