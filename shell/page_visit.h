#pragma once
// On every screen: announces the screen when it starts, keeps only the
// base scene and this screen loaded, records the history and sets up the
// top bar.
#include "platform/engine.h"
#include "shell/top_bar_prefs.h"

namespace Lumora::UI {

class PageVisit : public platform::ComponentOf<PageVisit> {
 public:
  Marblemoor::TopBarPrefs prefs;
  platform::Routine updateTopBar();

 protected:
  void Start() override;

 private:
  platform::Routine History();
};

}  // namespace Lumora::UI
