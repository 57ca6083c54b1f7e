#pragma once
// A dragging stage game (Building, Matching) over the in-process backend:
// the shared mini-game fixture, with the stage a dragging game plays and a
// finger that carries options to a point.
#include <string>
#include <vector>

#include "game/drag_functionality.h"
#include "game/option.h"
#include "minigame_fixture.h"

namespace dragtest {

using Marblemoor::GameUtils;
using Marblemoor::Option;
using minigametest::ItemRecord;
using platform::Vec3;

class DragGameFixture : public minigametest::MiniGameFixture {
 protected:
  Marblemoor::Stage MakeDragStage(Marblemoor::GameType type, int questions, Marblemoor::OptionContent options,
                                  Marblemoor::OptionContent answer, int onScreen = 4) {
    Marblemoor::Stage s = MakeStage(type, options, answer);
    s.worldID = 2;
    s.totalQuestions = questions;
    s.optionsOnScreen = onScreen;
    return s;
  }
  // Opens the scene as the router does, closes the demonstration with its
  // button and waits for the first question's options.
  template <class G>
  G* PlayFromStart(const std::string& scene, const Marblemoor::Stage& s) {
    G* g = Open<G>(s, scene);
    if (!g) return nullptr;
    if (!RunUntil([&] { return DemoShown(); })) return nullptr;
    CloseDemo();
    if (!RunUntil([&] { return !g->activeOptions.empty(); })) return nullptr;
    return g;
  }
  // Presses the option, carries it to a world point and lets go there.
  void Drag(Option* option, Vec3 to) {
    ASSERT_NE(option, nullptr);
    DragWorld(option->object().position(), to);
  }
  // The live option showing the item with this id (the first one).
  template <class G>
  Option* OptionFor(G* g, const std::string& id, const Option* besides = nullptr) {
    for (auto& ref : g->activeOptions)
      if (Option* o = ref.get(); o && o != besides && o->item && o->item->ID == id) return o;
    return nullptr;
  }
  static bool Greyed(const Option* o) { return o->locked && !o->objectCollider->enabled(); }
  int Warnings(const std::string& part) {
    int n = 0;
    for (const auto& line : platform::Log::Recent())
      if (line.text.find(part) != std::string::npos) ++n;
    return n;
  }
};

}  // namespace dragtest
