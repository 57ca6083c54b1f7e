// The strip at the top of a mini-game: the top bar's buttons over the
// game's hearts and meter. Every piece a child sees there must stand clear
// of the others, or a button hides the star the meter fills towards.
#include <algorithm>
#include <utility>
#include <vector>

#include "games/true_or_false/game_true_or_false.h"
#include "stage_e2e_fixture.h"

namespace {

using Marblemoor::GameTrueOrFalse;

class StageHudLayout : public e2etest::StageEndToEnd {
 protected:
  // The shown pieces of the strip, by name, with their rectangles.
  std::vector<std::pair<std::string, platform::Rect>> Pieces() {
    std::vector<std::pair<std::string, platform::Rect>> out;
    for (const char* name : {"backBtn", "muteBtn", "heart0", "heart1", "heart2", "heart3", "heart4", "meterTrack",
                             "meterStar", "bagBtn", "storeBtn", "marbles"}) {
      platform::Object* o = engine().FindByName(name);
      if (o && o->activeInHierarchy()) out.emplace_back(name, platform::RectTransform::Of(*o)->CanvasRect());
    }
    return out;
  }
  static bool Overlap(const platform::Rect& a, const platform::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  }
};

TEST_F(StageHudLayout, TheTopBarButtonsTheHeartsAndTheMeterDoNotCoverOneAnother) {
  GameTrueOrFalse* tf = LaunchToDemo<GameTrueOrFalse>("1:3");
  ASSERT_NE(tf, nullptr) << "the stage did not start";
  Press("demoClose");
  ASSERT_TRUE(RunUntil([&] { return tf->awaitingAnswer(); }));
  const auto pieces = Pieces();
  std::vector<std::string> names;
  for (const auto& [name, rect] : pieces) names.push_back(name);
  // The pieces this checks are all on the screen.
  for (const char* must : {"backBtn", "heart0", "meterTrack", "meterStar", "bagBtn"})
    EXPECT_NE(std::find(names.begin(), names.end(), must), names.end()) << must << " is not shown";
  for (size_t i = 0; i < pieces.size(); ++i) {
    const platform::Rect& r = pieces[i].second;
    EXPECT_GE(r.x, 0.f) << pieces[i].first;
    EXPECT_LE(r.x + r.w, platform::kCanvasWidth) << pieces[i].first;
    for (size_t j = i + 1; j < pieces.size(); ++j) {
      // The track and its star meet by design: the star caps the track's end.
      if (pieces[i].first == "meterTrack" && pieces[j].first == "meterStar") continue;
      EXPECT_FALSE(Overlap(r, pieces[j].second)) << pieces[i].first << " covers " << pieces[j].first;
    }
  }
  engine().Advance(0.4);
  Shots("trueorfalse-hud");
}

}  // namespace
