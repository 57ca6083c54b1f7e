// A Collection stage of the shipped content played end to end against the
// real reference service, as a child would: dragging every picture that
// starts with the monster's sound onto the monster, once without a slip
// and once with a wrong picture fed first.
#include "game/option.h"
#include "games/collection/game_collection.h"
#include "stage_e2e_fixture.h"

namespace {

using e2etest::Played;
using Marblemoor::GameCollection;
using Marblemoor::GameUtils;
using Marblemoor::Option;

class CollectionEndToEnd : public e2etest::StageEndToEnd {
 protected:
  platform::Vec3 Monster() { return engine().FindByName("monster")->position(); }
  // The first option on screen that is right (or wrong) and can be moved.
  Option* Pick(GameCollection* g, bool right) {
    for (auto& ref : g->activeOptions)
      if (Option* o = ref.get(); o && o->item && o->item->isAnswer == right && !o->locked) return o;
    return nullptr;
  }
  std::vector<Played> PlayStage(GameCollection* g, bool slip) {
    std::vector<Played> played;
    const platform::Ref<GameCollection> live = platform::MakeRef(g);
    int question = -1;
    while (live && !engine().sceneByName("GameComplete")) {
      if (!RunUntil([&] {
            return (live && live->questionNumber != question && !live->activeOptions.empty()) ||
                   engine().sceneByName("GameComplete");
          }))
        break;
      if (!live || engine().sceneByName("GameComplete")) break;
      question = live->questionNumber;
      const std::string item = live->stageQuestions[question].question->ID;
      RunFor(0.6);  // the child listens to the sound first
      if (slip && question == 0)
        if (Option* wrong = Pick(g, false)) {
          played.push_back({item, wrong->item->ID, false});
          DragWorld(wrong->object().position(), Monster());
          RunFor(0.6);  // it goes back, grey
        }
      while (live && live->questionNumber == question) {
        Option* right = Pick(g, true);
        if (!right) break;
        played.push_back({item, right->item->ID, true});
        DragWorld(right->object().position(), Monster());
        RunFor(0.3);
      }
    }
    return played;
  }
  void PlayAndCheck(bool slip, int stars) {
    GameCollection* g = LaunchToDemo<GameCollection>("1:5");
    ASSERT_NE(g, nullptr) << "the stage did not start";
    ASSERT_EQ(GameUtils::stage->gameType, Marblemoor::GameType::Collect);
    const size_t questions = g->stageQuestions.size();
    ASSERT_GE(questions, 3u);
    Press("demoClose");
    const std::vector<Played> played = PlayStage(g, slip);
    ASSERT_TRUE(engine().sceneByName("GameComplete")) << "the stage did not end";
    EXPECT_EQ(GameUtils::questionsAsked, static_cast<int>(questions));  // every question, once
    EXPECT_EQ(GameUtils::incorrect, slip ? 1 : 0);
    EXPECT_FLOAT_EQ(GameUtils::correct, static_cast<float>(questions) - (slip ? 0.5f : 0.f));
    EXPECT_EQ(GameUtils::GetStars(), stars);
    EXPECT_EQ(StarsShown(), stars);
    ExpectStored(played, "Collect", stars);
  }
};

TEST_F(CollectionEndToEnd, AChildFeedsTheMonsterEveryRightPicture) { PlayAndCheck(false, 3); }

TEST_F(CollectionEndToEnd, AChildFeedsTheMonsterAWrongPictureFirst) { PlayAndCheck(true, 2); }

// A question on screen in a water world and in a cave world.
TEST_F(CollectionEndToEnd, ScreensOfTheDemoAndOfAQuestion) {
  for (const char* flag : {"1:5", "2:5"}) {
    SCOPED_TRACE(flag);
    if (std::string(flag) != "1:5") {
      TearDown();
      SetUp();
    }
    GameCollection* g = LaunchToDemo<GameCollection>(flag);
    ASSERT_NE(g, nullptr);
    const std::string theme = std::string(flag) == "1:5" ? "water" : "cave";
    RunFor(0.5);
    Shots("collection-demo-" + theme);
    Press("demoClose");
    ASSERT_TRUE(RunUntil([&] { return !g->activeOptions.empty(); }));
    RunFor(1);
    Shots("collection-question-" + theme);
    // A wrong picture dropped: it goes back grey and a heart empties.
    for (auto& ref : g->activeOptions)
      if (Option* o = ref.get(); o && !o->item->isAnswer) {
        DragWorld(o->object().position(), engine().FindByName("monster")->position());
        break;
      }
    RunFor(0.8);
    Shots("collection-wrong-" + theme);
  }
}

}  // namespace
