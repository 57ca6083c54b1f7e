// Collection on the shared stage lifecycle, played headless over the
// in-process backend: a scripted child drags options onto the monster.
#include <gtest/gtest.h>

#include "content/art_by_theme.h"
#include "game/drag_functionality.h"
#include "game/effects_on_click.h"
#include "platform/touch_area.h"
#include "platform/usage.h"
#include "game/option.h"
#include "games/collection/game_collection.h"
#include "minigame_fixture.h"
#include "service/stage_attempt_api.h"
#include "world/world_bank.h"

namespace {

using Lumora::API::StageAttemptAPI;
using Marblemoor::GameCollection;
using Marblemoor::GameType;
using Marblemoor::GameUtils;
using Marblemoor::Option;
using platform::Vec3;
using minigametest::ItemRecord;

// A question: the sound to collect and its options; 'R' right, 'W' wrong.
nlohmann::json Question(const std::string& id, const std::string& pattern) {
  nlohmann::json q = ItemRecord(id, "Phoneme");
  q["options"] = nlohmann::json::array();
  for (size_t i = 0; i < pattern.size(); ++i) {
    nlohmann::json o = ItemRecord(id + (pattern[i] == 'R' ? "-right" : "-wrong") + std::to_string(i), "StartPhoneme");
    o["isAnswer"] = pattern[i] == 'R';
    q["options"].push_back(o);
  }
  return q;
}

class CollectionTest : public minigametest::MiniGameFixture {
 protected:
  // Pictures to feed that start with a sound, as the shipped stages have it.
  Marblemoor::Stage Stage() {
    return MakeStage(GameType::Collect, {true, false, true, false}, {true, true, false, true});
  }
  GameCollection* Game() { return engine().FindFirstOfType<GameCollection>(); }
  GameCollection* Play(const nlohmann::json& level) {
    ServeLevel(level);
    GameCollection* g = Open<GameCollection>(Stage(), "Collection");
    if (!g || !RunUntil([&] { return DemoShown(); })) return nullptr;
    CloseDemo();
    if (!RunUntil([&] { return !g->activeOptions.empty(); })) return nullptr;
    return g;
  }
  Vec3 Monster() { return Named("monster")->position(); }
  Option* Shown(const std::string& id) {
    for (auto& o : Game()->activeOptions)
      if (o && o->item && o->item->ID == id) return o.get();
    return nullptr;
  }
  // Drags the option onto the monster, as a finger would.
  void Feed(const std::string& id) {
    Option* o = Shown(id);
    ASSERT_NE(o, nullptr) << id;
    DragWorld(o->object().position(), Monster());
  }
  std::string MonsterState() { return Game()->monsterWM->CurrentState().name; }
  bool Locked(Option* o) { return o->locked && !o->objectCollider->enabled(); }
};

TEST_F(CollectionTest, AQuestionWithThreeRightOptionsNeedsThreeDrops) {
  GameCollection* g = Play(nlohmann::json::array({Question("s", "RWRWRW"), Question("m", "RW")}));
  ASSERT_NE(g, nullptr);
  // The item is in the monster's bubble, written and spoken.
  Marblemoor::Answer* bubble = g->monsterAnswer.get();
  EXPECT_TRUE(bubble->bubble->activeSelf());
  EXPECT_EQ(bubble->textMesh->text, "s");
  EXPECT_EQ(bubble->onClick->audioClip, g->stageQuestions[0].question->audioFile);
  ASSERT_EQ(g->activeOptions.size(), 6u);
  const auto* mouth = Named("monster")->GetComponent<platform::TouchArea2D>();
  EXPECT_GE(std::min(mouth->size.x, mouth->size.y), 2 * kOneCentimetre);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    Option* o = g->activeOptions[k].get();
    EXPECT_EQ(o->object().position(), GameCollection::kOptionPositions[k]);
    EXPECT_GE(o->objectCollider->size.x * o->object().localScale().x, 1.5f * kOneCentimetre);
    EXPECT_TRUE(o->image->object().activeSelf());  // the picture, not the word
    EXPECT_FALSE(o->textMesh->object().activeSelf());
  }
  for (int right = 0; right < 3; ++right) {
    SCOPED_TRACE(right);
    EXPECT_EQ(events["questionComplete"], 0);
    Feed("s-right" + std::to_string(2 * right));
    EXPECT_EQ(events["questionCorrect"], right + 1);
    EXPECT_EQ(MonsterState(), "Eat");
    EXPECT_EQ(Shown("s-right" + std::to_string(2 * right)), nullptr);  // eaten
    Run(1);  // the chomp is over
    EXPECT_EQ(MonsterState(), "Idle");
  }
  EXPECT_EQ(events["questionComplete"], 1);
  EXPECT_EQ(events["questionCompleteImperfect"], 0);
  EXPECT_FLOAT_EQ(GameUtils::correct, 1);  // one question scores once
  EXPECT_EQ(GameUtils::curLives, 5);
  ASSERT_TRUE(RunUntil([&] { return g->questionNumber == 1 && !g->activeOptions.empty(); }));
  EXPECT_EQ(bubble->textMesh->text, "m");
  // Each drop is one answer to the question's item.
  const auto& q = StageAttemptAPI::questionsAsked;
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].item, "s");
  EXPECT_EQ(q[0].correctAnswers, 3);
}

TEST_F(CollectionTest, FromTheSecondWrongDropTheWrongOptionsTurnGrey) {
  GameCollection* g = Play(nlohmann::json::array({Question("s", "RWWWR"), Question("m", "RW")}));
  ASSERT_NE(g, nullptr);
  Option* first = Shown("s-wrong1");
  Feed("s-wrong1");
  EXPECT_EQ(GameUtils::curLives, 4);
  EXPECT_EQ(events["questionIncorrect"], 1);
  EXPECT_TRUE(Locked(first));
  EXPECT_EQ(first->locked, true);
  EXPECT_EQ(first->skin->color.r, Option::kLockedTint.r);
  Run(0.6);
  EXPECT_EQ(first->object().position(), GameCollection::kOptionPositions[1]);  // back home
  Run(1);
  EXPECT_FALSE(Locked(Shown("s-wrong2")));  // one wrong drop: no hint yet
  Feed("s-wrong2");
  Run(0.7);
  EXPECT_FALSE(Locked(Shown("s-wrong3")));
  EXPECT_FALSE(engine().usage().Has("gameCollect.optionsDisabled"));
  Run(0.1);  // 0.75 s after the second wrong drop
  EXPECT_TRUE(Locked(Shown("s-wrong3")));
  EXPECT_FALSE(Locked(Shown("s-right0")));
  EXPECT_FALSE(Locked(Shown("s-right4")));
  EXPECT_TRUE(engine().usage().Has("gameCollect.optionsDisabled"));
  // A grey option cannot be picked up any more.
  const Vec3 home = Shown("s-wrong3")->object().position();
  DragWorld(home, Monster());
  EXPECT_EQ(Shown("s-wrong3")->object().position(), home);
  EXPECT_EQ(GameUtils::curLives, 3);
  Feed("s-right0");
  Feed("s-right4");
  EXPECT_EQ(events["questionCompleteImperfect"], 1);
  EXPECT_EQ(events["questionComplete"], 0);
  EXPECT_FLOAT_EQ(GameUtils::correct, 0.5f);
  const auto& q = StageAttemptAPI::questionsAsked;
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].incorrectSubmissions, (std::vector<std::vector<std::string>>{{"s-wrong1"}, {"s-wrong2"}}));
}

TEST_F(CollectionTest, AWrongDropWithTheLastLifeEndsTheStageAtOnce) {
  GameCollection* g = Play(nlohmann::json::array({Question("s", "RW"), Question("m", "RW")}));
  ASSERT_NE(g, nullptr);
  GameUtils::curLives = 1;
  Feed("s-wrong1");
  EXPECT_TRUE(g->gameOver());
  ASSERT_TRUE(RunUntil([&] { return CompletionOpened(); }, 1));
  EXPECT_EQ(GameUtils::GetStars(), 0);
}

TEST_F(CollectionTest, TheWorldsArtTheMonsterAndAtMostSixPlaces) {
  // World 5 is a sky world with the monster elp.
  Marblemoor::World w;
  w.ID = 5;
  w.theme = "sky";
  w.monster = "Elp";
  Marblemoor::WorldBank::worldByID[5] = w;
  GameCollection* g = Play(nlohmann::json::array({Question("s", "WRWWWWRR")}));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->activeOptions.size(), 6u);  // no place for the seventh and eighth
  auto* art = Marblemoor::ArtByTheme::getInstance();
  ASSERT_NE(art, nullptr);
  EXPECT_EQ(g->background->material.Layer(Marblemoor::kFarLayer)->sprite, art->GetBackgroundByTheme("sky"));
  EXPECT_EQ(g->activeOptions[0]->skin->sprite, art->GetCollectionArtByWorld(5));
  for (const char* pose : {"rig/neutral", "rig/happy", "rig/sad"})
    ASSERT_NE(g->monsterRig->FindChild(pose)->GetComponent<platform::SpriteRenderer>()->sprite, nullptr) << pose;
  // The right options without a place do not hold the question up.
  Feed("s-right1");
  EXPECT_EQ(events["questionComplete"], 1);
}

}  // namespace

namespace {

// Options and the monster's bubble show what the stage's contents say, and
// only that: a picture, a word, or a loudspeaker for a sound alone.
TEST_F(CollectionTest, OptionsAndTheBubbleShowWhatTheContentsSay) {
  using Marblemoor::OptionContent;
  struct Case {
    const char* name;
    OptionContent option, answer;
    bool optionPicture, optionWord, optionSpeaker;
    bool bubbleWord, bubblePicture, bubbleSpeaker;
  };
  const Case cases[] = {
      // audio, text, image, phoneme
      {"pictures to a sound", {true, false, true, false}, {true, true, false, true}, true, false, false, true, false, false},
      {"words to a letter", {false, true, false, false}, {false, true, false, false}, false, true, false, true, false, false},
      {"sounds to a picture", {true, false, false, false}, {false, false, true, false}, false, false, true, false, true, false},
      {"words to a sound alone", {true, true, false, false}, {true, false, false, true}, false, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ServeLevel(nlohmann::json::array({Question("s", "RW")}));
    Marblemoor::Stage s = MakeStage(GameType::Collect, c.option, c.answer);
    GameCollection* g = Open<GameCollection>(s, "Collection");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(RunUntil([&] { return DemoShown(); }));
    CloseDemo();
    ASSERT_TRUE(RunUntil([&] { return !g->activeOptions.empty(); }));
    Option* o = g->activeOptions[0].get();
    EXPECT_EQ(o->image->object().activeSelf(), c.optionPicture);
    EXPECT_EQ(o->textMesh->object().activeSelf(), c.optionWord);
    EXPECT_EQ(o->audioIcon->activeSelf(), c.optionSpeaker);
    // A tap on an option with sound says it.
    EXPECT_EQ(o->onClick->audioClip != nullptr, c.option.hasAudio);
    Marblemoor::Answer* a = g->monsterAnswer.get();
    EXPECT_EQ(a->textMesh->object().activeSelf(), c.bubbleWord);
    EXPECT_EQ(a->image->object().activeSelf(), c.bubblePicture);
    EXPECT_EQ(a->audioIcon->activeSelf(), c.bubbleSpeaker);
    EXPECT_EQ(a->onClick->audioClip != nullptr, c.answer.hasAudio);
  }
}

}  // namespace
