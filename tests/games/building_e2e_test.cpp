// A Building stage of the shipped content (world 1, stage 4) played end to
// end against the real reference service, once all right and once with a
// word wrong twice (built by the game), and the attempt and progress read
// back from the service's store; with screenshots in two themes.
#include <algorithm>

#include "game/drag_functionality.h"
#include "games/building/game_building.h"
#include "stage_e2e_fixture.h"

namespace {

using Marblemoor::GameBuilding;
using Marblemoor::GameUtils;
using Marblemoor::Option;
using platform::Ref;

class BuildingEndToEnd : public e2etest::StageEndToEnd {
 protected:
  // A tile showing the piece that is not yet in a slot (and not greyed).
  static Option* FreeTile(GameBuilding* g, const std::string& id, bool piece) {
    for (auto& ref : g->activeOptions) {
      Option* o = ref.get();
      if (!o || o->locked || o->dragFunc->placement >= 0) continue;
      const bool inWord = std::find(g->rightOrder.begin(), g->rightOrder.end(), o->item->ID) != g->rightOrder.end();
      if (piece ? o->item->ID == id : !inWord) return o;
    }
    return nullptr;
  }
  std::vector<e2etest::Played> played;
  void Drag(Option* o, platform::Vec3 to) {
    ASSERT_NE(o, nullptr);
    DragWorld(o->object().position(), to);
  }
  bool WordReady(const Ref<GameBuilding>& g, int q) {
    return !g || g->gameOver() || (g->questionNumber == q && !g->busy() && !g->targetGOs.empty());
  }
  // Builds every word right, except that the first word gets a distractor
  // in its first slot `wrongFirst` times. Returns the stars a child should get.
  int PlayStage(int wrongFirst) {
    GameBuilding* b = LaunchToDemo<GameBuilding>("1:4");
    EXPECT_NE(b, nullptr);
    if (!b) return -1;
    EXPECT_EQ(GameUtils::stage->gameType, Marblemoor::GameType::Build);
    Press("demoClose");
    const Ref<GameBuilding> live = platform::MakeRef(b);
    float scored = 0;
    int asked = 0, wrong = 0, lives = 5;
    for (int q = 0;; ++q) {
      EXPECT_TRUE(RunUntil([&] { return WordReady(live, q); }));
      if (!live || live->gameOver() || live->questionNumber != q) break;
      const std::string word = live->stageQuestions[q].question->ID;
      const std::vector<std::string> pieces = live->rightOrder;
      ++asked;
      std::vector<std::string> slots(pieces.size());
      auto place = [&](Option* tile, size_t slot) {
        ASSERT_NE(tile, nullptr) << word << " slot " << slot;
        slots[slot] = tile->item->ID;
        Drag(tile, live->targetGOs[slot]->position());
      };
      int misses = q == 0 ? wrongFirst : 0;
      bool built = false;
      for (int attempt = 0; !built; ++attempt) {
        for (size_t i = 0; i < pieces.size(); ++i) {
          if (attempt > 0 && i > 0) continue;  // the right pieces stay in their slots
          place(misses > 0 && i == 0 ? FreeTile(live.get(), "", false) : FreeTile(live.get(), pieces[i], true), i);
        }
        const bool right = slots == pieces;
        played.push_back({word, slots[0], right, slots});
        if (right) {
          scored += attempt == 0 ? 1.f : 0.5f;
          built = true;
        } else {
          ++wrong;
          --lives;
          --misses;
          if (attempt == 1) built = true;  // the second wrong word: the game builds it
          RunFor(0.6);
        }
      }
      if (!RunUntil([&] { return !live || live->gameOver() || live->questionNumber == q + 1; })) break;
      if (!live || live->gameOver()) break;
    }
    EXPECT_GE(asked, 4) << "the stage ended after too few words";
    const float accuracy = asked ? scored / asked : 0;
    if (wrong == 0 && accuracy > 0.99f) return 3;
    if (wrong <= 2 && accuracy >= 0.75f) return 2;
    return lives > 0 ? 1 : 0;
  }
  void Screens(const std::string& flag, const std::string& theme) {
    GameBuilding* b = LaunchToDemo<GameBuilding>(flag);
    ASSERT_NE(b, nullptr);
    RunFor(0.5);
    Shots("building-" + theme + "-demo");
    Press("demoClose");
    ASSERT_TRUE(RunUntil([&] { return !b->targetGOs.empty() && !b->activeOptions.empty(); }));
    RunFor(0.6);
    Shots("building-" + theme + "-question");
    for (auto& ref : b->activeOptions) {
      const auto box = ref->objectCollider->Bounds();
      EXPECT_GE(std::min(box.w, box.h) / b->optionScale * 0.8f, 1.34f)
          << "a drag target under 1 cm on a six-inch phone at the smallest scale";
    }
    // Half the word in place, a distractor in the last slot.
    const auto pieces = b->rightOrder;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) Drag(FreeTile(b, pieces[i], true), b->targetGOs[i]->position());
    RunFor(0.4);
    Shots("building-" + theme + "-filling");
    Drag(FreeTile(b, "", false), b->targetGOs[pieces.size() - 1]->position());
    RunFor(0.6);
    Shots("building-" + theme + "-wrong");
  }
};

TEST_F(BuildingEndToEnd, AChildBuildsEveryWordRightFirstTime) {
  const int stars = PlayStage(0);
  EXPECT_EQ(stars, 3);
  EXPECT_EQ(StarsShown(), stars);
  ExpectStored(played, "Build", stars);
}

TEST_F(BuildingEndToEnd, AChildGetsTheFirstWordWrongTwiceAndTheGameBuildsIt) {
  const int stars = PlayStage(2);
  EXPECT_EQ(stars, 2);
  EXPECT_EQ(StarsShown(), stars);
  ExpectStored(played, "Build", stars);
}

// World 1 is "water", world 3 "forest".
TEST_F(BuildingEndToEnd, ScreensOfAWordInTheWaterTheme) { Screens("1:4", "water"); }
TEST_F(BuildingEndToEnd, ScreensOfAWordInTheForestTheme) { Screens("3:4", "forest"); }

}  // namespace
