// The world monsters' rig: each reaction is an animation state whose hooks
// swap the face and start the effects, frame by frame on the virtual clock.
#include <gtest/gtest.h>

#include "audio/characters/actor_parts.h"
#include "audio/characters/monster_rig.h"
#include "characters_fixture.h"
#include "platform/particles.h"
#include "platform/renderer2d.h"

using namespace platform;
using namespace Marblemoor;

namespace {

class MonsterRigTest : public chartest::CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    monster = BuildWorldMonster(engine, {{0, 0, 0}, 4, nullptr, "monster"}, "Marf");
    anim = monster->GetComponent<Animator>();
    body = monster->FindChild("rig");
    Frame();
  }
  // The one face shown ("" when none or several are).
  std::string Face() {
    std::string shown;
    for (const char* pose : kMonsterPoses)
      if (monster->FindChild(std::string("rig/") + pose)->activeSelf()) {
        if (!shown.empty()) return "";
        shown = pose;
      }
    return shown;
  }
  bool EffectOn(const char* name) {
    Object* o = monster->FindChild(name);
    return o && o->activeSelf() && o->GetComponent<ParticleEffect>()->IsPlaying();
  }
  std::string State() { return anim->CurrentState().name; }

  Object* monster = nullptr;
  Object* body = nullptr;
  Animator* anim = nullptr;
};

TEST_F(MonsterRigTest, FacesAreTheMonstersOwnPosesAndTheRigRestsNeutral) {
  for (const char* pose : kMonsterPoses) {
    auto* s = monster->FindChild(std::string("rig/") + pose)->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(s->sprite) << pose;
    EXPECT_EQ(s->sprite->name, std::string("ThemeArt/Monsters/marf/") + pose);  // names in any case
  }
  EXPECT_EQ(State(), "Idle");
  EXPECT_EQ(Face(), "neutral");
  EXPECT_FALSE(EffectOn("cheer"));
  EXPECT_FALSE(EffectOn("sulk"));
  // The idle breath grows from the feet: the rig's pivot is below the faces.
  EXPECT_LT(body->localPosition().y, monster->FindChild("rig/neutral")->position().y);
  Run(1.5);
  EXPECT_GT(body->localScale().y, 1.01f);
  EXPECT_EQ(chartest::Problems(""), 0);
}

// Each reaction, from the resting monster: the state entered, the face its
// hook shows, the effect it starts, how the rig moves meanwhile, and where
// it ends.
TEST_F(MonsterRigTest, EveryReactionIsAnAnimationWithItsFaceAndEffect) {
  struct Case {
    const char* trigger;
    const char* state;
    const char* face;
    const char* effect;  // null: none
    double at;           // when the movement is checked
    bool hopped;         // above its feet at `at`
    float scaleBelow;    // its height scale is below this at `at` (0: not checked)
    const char* after;   // the state 2 s later
    const char* faceAfter;
  };
  const Case cases[] = {
      {"happy", "Happy", "happy", "cheer", 0.32, true, 0, "Cheerful", "happy"},
      {"sad", "Sad", "sad", "sulk", 0.5, false, 0.95f, "Sulking", "sad"},
      {"eat", "Eat", "happy", nullptr, 0.15, false, 0, "Idle", "neutral"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger);
    anim->SetTrigger("neutral");
    Run(0.5);
    ASSERT_EQ(State(), "Idle");
    ASSERT_EQ(Face(), "neutral");
    const float restY = body->localPosition().y;
    anim->SetTrigger(c.trigger);
    Frame();
    EXPECT_EQ(State(), c.state);
    EXPECT_EQ(Face(), c.face);
    if (c.effect) EXPECT_TRUE(EffectOn(c.effect));
    Run(c.at - 1.0 / 60);
    if (c.hopped) EXPECT_GT(body->localPosition().y, restY + 0.4f);
    if (c.scaleBelow > 0) EXPECT_LT(body->localScale().y, c.scaleBelow);
    Run(2);
    EXPECT_EQ(State(), c.after);
    EXPECT_EQ(Face(), c.faceAfter);
    // Back on its feet once the movement is over.
    EXPECT_NEAR(body->localPosition().y, restY, 1e-4);
  }
  // Sulking ends with a return to rest, and its drops stop.
  anim->SetTrigger("sad");
  Run(0.3);
  EXPECT_TRUE(EffectOn("sulk"));
  anim->SetTrigger("neutral");
  Frame();
  EXPECT_EQ(State(), "Idle");
  EXPECT_EQ(Face(), "neutral");
  EXPECT_FALSE(monster->FindChild("sulk")->activeSelf());
  // A cheer from a sulk: happy at once, and no drops over the happy face.
  anim->SetTrigger("sad");
  Run(1);
  anim->SetTrigger("happy");
  Frame();
  EXPECT_EQ(Face(), "happy");
  EXPECT_FALSE(monster->FindChild("sulk")->activeSelf());
}

TEST_F(MonsterRigTest, ABundlesPosesReplaceOnlyThePosesItHas) {
  auto img = std::make_shared<ImageData>();
  img->width = img->height = 8;
  img->rgba.assign(8 * 8 * 4, 255);
  std::shared_ptr<const Sprite> bundled = MakeSprite(img);
  SetMonsterPoses(*monster, [&](const std::string& pose) { return pose == "happy" ? bundled : nullptr; });
  EXPECT_EQ(monster->FindChild("rig/happy")->GetComponent<SpriteRenderer>()->sprite, bundled);
  EXPECT_EQ(monster->FindChild("rig/sad")->GetComponent<SpriteRenderer>()->sprite->name, "ThemeArt/Monsters/marf/sad");
  // A rig built without a name has no faces until it is given some.
  Object* bare = BuildWorldMonster(engine, {{20, 0, 0}, 4, nullptr, "bare"}, "");
  EXPECT_FALSE(bare->FindChild("rig/neutral")->GetComponent<SpriteRenderer>()->sprite);
  EXPECT_FALSE(BuiltInMonsterPoses(""));
  SetMonsterPoses(*bare, BuiltInMonsterPoses("ko"));
  EXPECT_EQ(bare->FindChild("rig/neutral")->GetComponent<SpriteRenderer>()->sprite->name, "ThemeArt/Monsters/ko/neutral");
}

}  // namespace
