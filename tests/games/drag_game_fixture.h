#pragma once
// A dragging stage game (Building, Matching) over the in-process backend:
// the level's items and media served, the scene opened as the router
// does, and a child whose finger drags options across the screen.
#include <string>
#include <vector>

#include "game/drag_functionality.h"
#include "game/option.h"
#include "platform/camera.h"
#include "true_or_false_fixture.h"

namespace dragtest {

using Marblemoor::GameUtils;
using Marblemoor::Option;
using platform::Vec3;

// An item as the service sends it; its picture and sound are named after
// its id unless told otherwise.
inline nlohmann::json ItemJson(const std::string& id, const std::string& type, const std::string& text,
                               bool media = true) {
  nlohmann::json j{{"id", id}, {"itemType", type}, {"text", text}};
  if (media) {
    j["audioFile"] = id;
    j["image"] = id;
  }
  return j;
}

class DragGameFixture : public tftest::TrueOrFalseFixture {
 protected:
  Marblemoor::Stage MakeDragStage(Marblemoor::GameType type, int questions, Marblemoor::OptionContent options,
                                  Marblemoor::OptionContent answer, int onScreen = 4) {
    Marblemoor::Stage s = MakeStage(questions, onScreen);
    s.gameType = type;
    s.optionContents = options;
    s.answerContents = answer;
    return s;
  }
  // Opens a scene as the router does and waits until its first question
  // is on screen (the demonstration closed by its button).
  template <class G>
  G* OpenScene(const std::string& scene, const Marblemoor::Stage& s) {
    GameUtils::stage = s;
    engine().LoadSceneAsync(scene);
    for (int i = 0; i < 10 && !engine().sceneByName(scene); ++i) Frame();
    return engine().FindFirstOfType<G>();
  }
  template <class G>
  G* PlayFromStart(const std::string& scene, const Marblemoor::Stage& s) {
    G* g = OpenScene<G>(scene, s);
    if (!g) return nullptr;
    if (!RunUntil([&] { return DemoShown(); })) return nullptr;
    CloseDemo();
    if (!RunUntil([&] { return !g->activeOptions.empty(); })) return nullptr;
    return g;
  }
  platform::Vec2 Screen(Vec3 w) {
    Vec3 s = platform::Camera::main()->WorldToScreen(w);
    return {s.x, s.y};
  }
  // Presses the option, moves the finger to a world point and lets go there.
  void Drag(Option* option, Vec3 to) {
    ASSERT_NE(option, nullptr);
    const Vec3 from = option->object().position();
    auto& input = game->ui().input();
    input.Push({platform::InputEvent::Kind::PointerDown, Screen(from), {}});
    Frame();
    input.Push({platform::InputEvent::Kind::PointerMove, Screen(to), {}});
    Frame();
    Frame();
    input.Push({platform::InputEvent::Kind::PointerUp, Screen(to), {}});
    Frame();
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
