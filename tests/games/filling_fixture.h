#pragma once
// A Filling stage over the in-process backend: sentences or fill words with
// their option set, and a child who drags options onto the gaps.
#include <string>
#include <vector>

#include "game/drag_functionality.h"
#include "games/filling/game_filling.h"
#include "minigame_fixture.h"

namespace filltest {

using Marblemoor::GameFilling;
using Marblemoor::GameUtils;
using Marblemoor::Option;

inline nlohmann::json Text(const std::string& kind, const std::string& id, const std::string& wordOrder,
                           const std::vector<std::string>& answers) {
  return {{"id", id},      {"itemType", kind}, {"text", id},
          {"audioFile", id}, {"wordOrder", wordOrder}, {"answerOrder", answers}};
}
inline nlohmann::json Sentence(const std::string& id, const std::string& wordOrder,
                               const std::vector<std::string>& answers) {
  return Text("Sentence", id, wordOrder, answers);
}
inline nlohmann::json FillWord(const std::string& id, const std::string& wordOrder,
                               const std::vector<std::string>& answers) {
  return Text("FillWord", id, wordOrder, answers);
}
// An option: its id and the text it shows.
inline nlohmann::json Choice(const std::string& id, const std::string& text) {
  return {{"id", id}, {"itemType", "Word"}, {"text", text}, {"audioFile", id}};
}
// The level: the questions, the option set on the first of them.
inline nlohmann::json Level(std::vector<nlohmann::json> questions, const std::vector<nlohmann::json>& options) {
  if (!questions.empty()) questions[0]["options"] = options;
  return questions;
}

class FillingFixture : public minigametest::MiniGameFixture {
 protected:
  Marblemoor::Stage MakeStage(Marblemoor::ItemType answer, int questions) {
    Marblemoor::Stage s =
        MiniGameFixture::MakeStage(Marblemoor::GameType::Fill, {true, true, false, false}, {true, false, false, false});
    s.ID = "18";
    s.worldID = 1;
    s.optionType = answer == Marblemoor::ItemType::Sentence ? Marblemoor::ItemType::Word : Marblemoor::ItemType::Grapheme;
    s.answerType = answer;
    s.totalQuestions = questions;
    s.optionCase = Marblemoor::ItemCase::AsIs;
    s.answerCase = Marblemoor::ItemCase::AsIs;
    return s;
  }
  GameFilling* Game() { return engine().FindFirstOfType<GameFilling>(); }
  // Serves the level, opens the stage and closes the demonstration: the
  // first text is laid out and waits for drops.
  GameFilling* Play(const nlohmann::json& level, const Marblemoor::Stage& s) {
    ServeLevel(level);
    GameFilling* g = Open<GameFilling>(s, "Filling");
    if (!g || !RunUntil([this] { return DemoShown(); })) return nullptr;
    CloseDemo();
    if (!RunUntil([g] { return g->awaitingDrop(); })) return nullptr;
    return g;
  }
  Option* OptionWith(const std::string& id) {
    for (auto& o : Game()->activeOptions)
      if (o && o->item && o->item->ID == id) return o.get();
    return nullptr;
  }
  platform::Object* OpenGap(size_t i) {
    auto& t = Game()->answerTargets;
    return i < t.size() ? t[i].get() : nullptr;
  }
  // The texts shown by the characters of the current question, line by line.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (auto& line : Game()->questionTexts) {
      std::string s;
      for (auto& c : line)
        if (c)
          if (auto* t = c->GetComponentInChildren<platform::TextMesh>(true)) s += t->text;
      out.push_back(s);
    }
    return out;
  }
  // The whole text, its lines joined by a space.
  std::string ShownText() {
    std::string out;
    for (const std::string& line : Shown()) out += (out.empty() ? "" : " ") + line;
    return out;
  }
  // Drags the option onto a point and lets it settle (a glide home takes
  // half a second).
  void DropAt(Option* option, platform::Vec3 at) {
    ASSERT_NE(option, nullptr);
    const platform::Vec3 from = option->object().position();
    DragWorld(from, {at.x, at.y, 0});
  }
  void DropOn(Option* option, platform::Object* gap) {
    ASSERT_NE(gap, nullptr);
    DropAt(option, gap->position());
  }
};

}  // namespace filltest
