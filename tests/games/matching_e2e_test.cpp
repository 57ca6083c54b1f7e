// A Matching stage of the shipped content (world 1, stage 1) played end to
// end against the real reference service, once all right and once with a
// wrong option dropped, and the attempt and progress read back from the
// service's store; with screenshots in two themes.
#include "game/drag_functionality.h"
#include "games/matching/game_matching.h"
#include "stage_e2e_fixture.h"

namespace {

using Marblemoor::GameMatching;
using Marblemoor::GameUtils;
using platform::Ref;

class MatchingEndToEnd : public e2etest::StageEndToEnd {
 protected:
  // Plays every question; drops `wrongFirst` wrong options before the
  // right one on the first question. Returns the stars a child should get.
  std::vector<e2etest::Played> played;
  void Drag(Marblemoor::Option* o, platform::Vec3 to) {
    ASSERT_NE(o, nullptr);
    DragWorld(o->object().position(), to);
  }
  int PlayStage(int wrongFirst) {
    GameMatching* m = LaunchToDemo<GameMatching>("1:1");
    EXPECT_NE(m, nullptr);
    if (!m) return -1;
    EXPECT_EQ(GameUtils::stage->gameType, Marblemoor::GameType::Match);
    Press("demoClose");
    const Ref<GameMatching> live = platform::MakeRef(m);
    float scored = 0;
    int asked = 0, wrong = 0;
    for (int q = 0;; ++q) {
      const bool ready = RunUntil([&] {
        return !live || (live->questionNumber == q && !live->activeOptions.empty() && !live->gameOver());
      });
      EXPECT_TRUE(ready);
      if (!ready || !live || live->gameOver()) break;
      const std::string item = live->stageQuestions[q].question->ID;
      ++asked;
      int misses = q == 0 ? wrongFirst : 0;
      for (auto& ref : std::vector(live->activeOptions)) {
        if (misses == 0) break;
        if (!ref || ref->item->isAnswer) continue;
        played.push_back({item, ref->item->ID, false});
        Drag(ref.get(), live->target->position());
        --misses;
        ++wrong;
        RunFor(0.8);
      }
      Marblemoor::Option* right = nullptr;
      for (auto& ref : live->activeOptions)
        if (ref && ref->item->isAnswer) right = ref.get();
      EXPECT_NE(right, nullptr);
      if (!right) break;
      played.push_back({item, right->item->ID, true});
      scored += wrong > 0 && q == 0 ? 0.5f : 1.f;
      Drag(right, live->target->position());
      if (!RunUntil([&] { return !live || live->questionNumber == q + 1 || live->gameOver(); })) break;
      if (!live || live->gameOver()) break;
    }
    EXPECT_GE(asked, 4) << "the stage ended after too few questions";
    const float accuracy = asked ? scored / asked : 0;
    if (wrong == 0 && accuracy > 0.99f) return 3;
    if (wrong <= 2 && accuracy >= 0.75f) return 2;
    return 1;
  }
  void Screens(const std::string& flag, const std::string& theme) {
    GameMatching* m = LaunchToDemo<GameMatching>(flag);
    ASSERT_NE(m, nullptr);
    RunFor(0.5);
    Shots("matching-" + theme + "-demo");
    Press("demoClose");
    ASSERT_TRUE(RunUntil([&] { return !m->activeOptions.empty(); }));
    RunFor(0.6);
    Shots("matching-" + theme + "-question");
    for (auto& ref : m->activeOptions) {
      const auto box = ref->objectCollider->Bounds();
      EXPECT_GE(std::min(box.w, box.h), 1.34f) << "a drag target under 1 cm on a six-inch phone";
    }
    // A wrong option dropped: greyed, back home, a heart gone.
    for (auto& ref : std::vector(m->activeOptions))
      if (ref && !ref->item->isAnswer) {
        Drag(ref.get(), m->target->position());
        break;
      }
    RunFor(0.6);
    Shots("matching-" + theme + "-wrong");
  }
};

TEST_F(MatchingEndToEnd, AChildMatchesEverySoundRightFirstTime) {
  const int stars = PlayStage(0);
  EXPECT_EQ(stars, 3);
  EXPECT_EQ(StarsShown(), stars);
  ExpectStored(played, "Match", stars);
}

TEST_F(MatchingEndToEnd, AChildDropsAWrongLetterFirstAndThenPlaysOn) {
  const int stars = PlayStage(1);
  EXPECT_EQ(stars, 2);
  EXPECT_EQ(StarsShown(), stars);
  ExpectStored(played, "Match", stars);
}

// World 1 is "water", world 2 "cave" (its options at twice the scale).
TEST_F(MatchingEndToEnd, ScreensOfAQuestionInTheWaterTheme) { Screens("1:1", "water"); }
TEST_F(MatchingEndToEnd, ScreensOfAQuestionInTheCaveTheme) { Screens("2:1", "cave"); }

}  // namespace
