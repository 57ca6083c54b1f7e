// The hiding-place transition and a speaking mascot, recorded frame by
// frame headless: the positions and the light level at the key moments,
// a table of every frame (build/screenshots/caves-transition.csv),
// screenshots at 1920 x 1080 and 1280 x 720, and two sheets of twelve
// frames (the mascot speaking and blinking over two seconds; the
// transition).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_base_scene.h"
#include "audio/audio_controller.h"
#include "audio/audio_hooks.h"
#include "audio/backgrounds/background_controller.h"
#include "audio/backgrounds/reginald.h"
#include "audio/characters/actor_parts.h"
#include "audio/characters/character_voice.h"
#include "audio/characters/eye_controls.h"
#include "audio/characters/rigs.h"
#include "characters_fixture.h"
#include "platform/sdl/sdl_backend.h"

using namespace platform;
using namespace Marblemoor;
using Lumora::phonemes::BackgroundController;

namespace {

std::string ShotPath(const std::string& name) {
  auto dir = std::filesystem::path(MM_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Twelve frames laid out four by three on one 1920 x 1080 sheet.
class Sheet {
 public:
  void Add(const DrawList& frame) {
    const int i = static_cast<int>(count_++);
    const float w = 470, h = w * 9 / 16;
    const float x = 8 + (i % 4) * 478.f;
    const float y = kCanvasHeight - (36 + (i / 4) * (h + 72)) - h;
    DrawCmd back;
    back.dst = {x - 4, y - 4, w + 8, h + 8};
    back.color = Color::Rgb(40, 40, 56);
    back.radius = 10;
    list_.cmds.push_back(back);
    const float k = w / kCanvasWidth;
    for (DrawCmd c : frame.cmds) {
      c.dst = {x + c.dst.x * k, y + c.dst.y * k, c.dst.w * k, c.dst.h * k};
      c.fontSize *= k;
      c.radius *= k;
      c.outlineWidth *= k;
      list_.cmds.push_back(std::move(c));
    }
  }
  bool Save(const std::string& name) {
    sdl::OffscreenPresenter out;
    DrawList all;
    DrawCmd bg;
    bg.dst = {0, 0, kCanvasWidth, kCanvasHeight};
    bg.color = Color::Rgb(24, 24, 34);
    all.cmds.push_back(bg);
    all.cmds.insert(all.cmds.end(), list_.cmds.begin(), list_.cmds.end());
    return out.SaveScreenshot(all, ShotPath(name));
  }
  size_t count() const { return count_; }

 private:
  DrawList list_;
  size_t count_ = 0;
};

struct Row {
  double t;
  float controllerX, reginaldX, reginaldY, light, masterLerp;
  std::string reginaldState;
  int mouth;
  float talkWeight;
};

class CavesScenario : public chartest::CharactersTest {
 protected:
  static void SetUpTestSuite() { sdl::InitSdl(true); }
  void SetUp() override {
    CharactersTest::SetUp();
    AudioController::ResetSettings();
    engine.RegisterScene("Audio", [](Scene& s) { AddAudioToBaseScene(s); });
    engine.LoadSceneNow("Audio");
    // The stage alone: no screen to unload the test's own scenes.
    engine.RegisterScene("Caves", [](Scene& s) { BuildCavesStage(s); });
    engine.LoadSceneNow("Caves");
    CharacterVoice::Install();
    Frame();
    caves = BackgroundController::instance;
  }
  void TearDown() override {
    AudioHooks::Reset();
    CharactersTest::TearDown();
  }
  DrawList Picture() {
    DrawList d;
    world->PaintWorld(d);
    return d;
  }
  void Shots(const std::string& name) {
    const DrawList d = Picture();
    sdl::OffscreenPresenter big;
    EXPECT_TRUE(big.SaveScreenshot(d, ShotPath(name + "-1920x1080.png")));
    sdl::OffscreenPresenter small;
    small.width = 1280;
    small.height = 720;
    EXPECT_TRUE(small.SaveScreenshot(d, ShotPath(name + "-1280x720.png")));
  }
  BackgroundController* caves = nullptr;
};

TEST_F(CavesScenario, TheTransitionAndASpeakingMascotFrameByFrame) {
  ASSERT_NE(caves, nullptr);
  // The mascot watches from the left, in front of the cave.
  Object* tibo = BuildTibo(engine, {{-6.3f, -2.2f, -1}, 3.4f});
  Frame();
  Shots("caves-dark");
  auto* mouth = tibo->GetComponent<MeshSpriteChanger>();
  auto* anim = tibo->GetComponent<Animator>();
  const int talkLayer = anim->LayerIndex("Talk Layer");
  Object* reginald = caves->reginald.get();
  const Vec3 spot = caves->currHideSpot->object().position();
  const float width = caves->lerpDist;

  CharacterVoice::Speak(chartest::SilentClip("line", 2.0f), Actor::tibo);
  BackgroundController::MoveToNextCave();
  const double t0 = engine.time();
  std::vector<Row> rows;
  Sheet transition;
  const double sheetTimes[] = {0.5, 1.1, 1.6, 1.85, 2.3, 2.8, 3.4, 4.1, 4.45, 4.75, 5.1, 5.55};
  size_t nextSheet = 0;
  bool shotFlash = false, shotSlide = false;
  while (engine.time() - t0 < 6.0) {
    Frame();
    const double t = engine.time() - t0;
    rows.push_back({t, caves->object().localPosition().x, reginald->position().x, reginald->FindChild("rig")->position().y,
                    caves->parallax->Material()->GetColor("_Tint").r, caves->masterLerp,
                    caves->reginaldAnim->CurrentState().name, mouth->index, anim->LayerWeight(talkLayer)});
    if (nextSheet < std::size(sheetTimes) && t >= sheetTimes[nextSheet]) {
      transition.Add(Picture());
      ++nextSheet;
    }
    if (!shotFlash && t >= 1.9) {
      Shots("caves-reveal");
      shotFlash = true;
    }
    if (!shotSlide && t >= 4.75) {
      Shots("caves-slide");
      shotSlide = true;
    }
  }
  EXPECT_EQ(transition.count(), 12u);
  EXPECT_TRUE(transition.Save("sheet-caves-transition.png"));

  std::ofstream csv(ShotPath("caves-transition.csv"));
  csv << "t,controllerX,reginaldX,reginaldBodyY,light,masterLerp,reginaldState,mascotMouth,talkWeight\n";
  for (const Row& r : rows)
    csv << r.t << ',' << r.controllerX << ',' << r.reginaldX << ',' << r.reginaldY << ',' << r.light << ','
        << r.masterLerp << ',' << r.reginaldState << ',' << r.mouth << ',' << r.talkWeight << '\n';

  const float dark = caves->darkTint.r;
  auto rowAt = [&](double t) -> const Row& {
    for (const Row& r : rows)
      if (r.t >= t - 1e-6) return r;
    return rows.back();
  };
  // Before the flash: dark, Reginald hidden below the top of his spot.
  for (const Row& r : rows) {
    if (r.t >= 1.0 - 1e-6) break;
    EXPECT_FLOAT_EQ(r.light, dark) << r.t;
    EXPECT_EQ(r.reginaldState, "Hidden") << r.t;
    EXPECT_FLOAT_EQ(r.controllerX, 0) << r.t;
  }
  // The flash, at 1 s exactly to the frame: full light.
  EXPECT_FLOAT_EQ(rowAt(1.0).light, 1);
  // Revealed at 1.5 s: his body rises above where it hid, peaking near 1.85 s.
  EXPECT_EQ(rowAt(1.52).reginaldState, "Reveal");
  EXPECT_GT(rowAt(1.85).reginaldY, rowAt(1.2).reginaldY + 1.5f);
  // He runs off from 2.5 s at runSpeed, one screen by 4 s.
  const Row& runStart = rowAt(2.55);
  const Row& runLate = rowAt(3.5);
  EXPECT_EQ(runStart.reginaldState, "Run");
  EXPECT_NEAR((runLate.reginaldX - runStart.reginaldX) / (runLate.t - runStart.t), width / 1.5f, width * 0.06f);
  // The slide, from 4 s: linear to one screen left by 5.5 s, the light fading.
  for (double t : {4.375, 4.75, 5.125}) {
    const Row& r = rowAt(t);
    const float f = static_cast<float>((r.t - 4.0) / 1.5);
    EXPECT_NEAR(r.masterLerp, f, 0.02f) << t;
    EXPECT_NEAR(r.controllerX, -width * r.masterLerp, 1e-3) << t;
    EXPECT_NEAR(r.light, 1 + (dark - 1) * r.masterLerp, 1e-3) << t;
  }
  // After: back at the origin, dark, Reginald hidden at the new spot.
  const Row& end = rows.back();
  EXPECT_FLOAT_EQ(end.controllerX, 0);
  EXPECT_FLOAT_EQ(end.light, dark);
  EXPECT_NEAR(end.reginaldX, spot.x + caves->hideOptions[static_cast<size_t>(caves->currHideIndex)].reggiePosition.x,
              1e-4);
  // The mascot's mouth moved while its two-second line played, and rests after.
  int moving = 0;
  for (const Row& r : rows)
    if (r.t > 0.2 && r.t < 1.8) moving += r.mouth != 0;
  EXPECT_GT(moving, 60);
  for (const Row& r : rows)
    if (r.t > 2.4) EXPECT_EQ(r.mouth, 0) << r.t;
}

TEST_F(CavesScenario, ASheetOfTheMascotSpeakingAndBlinking) {
  engine.UnloadSceneAsync("Caves");
  Frame();
  // A plain backdrop and the mascot large in the middle.
  Object* back = engine.CreateObject("backdrop");
  back->SetLocalPosition({0, 0, 5});
  auto* sky = back->AddComponent<ShapeRenderer>();
  sky->size = {17.8f, 10};
  sky->color = Color::Rgb(191, 230, 251);
  Object* ground = engine.CreateObject("ground");
  ground->SetLocalPosition({0, -4, 4});
  auto* grass = ground->AddComponent<ShapeRenderer>();
  grass->size = {17.8f, 3};
  grass->color = Color::Rgb(124, 207, 106);
  Object* tibo = BuildTibo(engine, {{0, -0.6f, 0}, 8});
  auto* eyes = tibo->GetComponent<EyeControls>();
  eyes->randomBlinkInterval = {0, 0};
  Frame();
  CharacterVoice::Speak(chartest::SilentClip("hello", 1.6f), Actor::tibo);
  Sheet sheet;
  std::vector<int> mouths;
  int blinks = 0;
  const double t0 = engine.time();
  for (int i = 0; i < 12; ++i) {
    if (i == 3 || i == 9) eyes->blink();  // blinks land in the next frames
    while (engine.time() - t0 < (i + 1) * (2.0 / 12) - 1e-6) Frame();
    Animator* a = tibo->GetComponent<Animator>();
    blinks += a->CurrentState(a->LayerIndex("Eye Layer")).name == "Blink";
    mouths.push_back(tibo->GetComponent<MeshSpriteChanger>()->index);
    sheet.Add(Picture());
    if (i == 5) Shots("mascot-speaking");
  }
  EXPECT_TRUE(sheet.Save("sheet-mascot-speaking.png"));
  EXPECT_GE(blinks, 1);
  std::set<int> shapes(mouths.begin(), mouths.end());
  EXPECT_GE(shapes.size(), 3u);  // several mouth shapes while speaking
  EXPECT_EQ(mouths.back(), 0);   // the line is over: resting mouth
}

}  // namespace
