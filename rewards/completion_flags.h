#pragma once
// Class-wide fields of the completion screen that other parts write before
// it opens: the stars of the stage just played, and whether the store
// opens when the child leaves it.
namespace Marblemoor {

struct CompletionFlags {
  static inline int stars = 0;
  static inline bool showStoreNextStageSelect = false;
  static void Reset() {
    stars = 0;
    showStoreNextStageSelect = false;
  }
};

}  // namespace Marblemoor
