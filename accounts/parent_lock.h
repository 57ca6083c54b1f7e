#pragma once
// Guards a grown-ups' screen (or pop-up) with the parent gate: when it opens
// without the question just answered, it takes itself away and puts the
// question pop-up in its place.
#include "platform/engine.h"

namespace Marblemoor {

class ParentLock : public platform::ComponentOf<ParentLock> {
 public:
  // The guarded thing is a pop-up object, not a whole scene.
  bool isPopUp = false;
  // Set by a right answer; the next guarded screen that starts consumes it.
  static inline bool skillQuestionAsked = false;
  // A new run: no answer given, no guarded screen open.
  static void ResetRunState() {
    skillQuestionAsked = false;
    admittedClosedFrame_ = -10;
  }

  // Runs after the screen's own start steps (its page visit has recorded it).
  int StartOrder() const override { return 100; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool passed_ = false;
  // The frame in which an admitted guarded screen went away: a guarded
  // screen that replaces it then counts as opened from it.
  static inline int64_t admittedClosedFrame_ = -10;
};

}  // namespace Marblemoor
