#pragma once
// One stage on the map: the game's icon on a round plate, the stage
// number, three stars under it, a padlock while locked and a glow on an
// open stage not yet played. Tapping an open stage starts its mini-game.
#include <functional>
#include <string>
#include <vector>

#include "content/art_by_theme.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "world/stage.h"
#include "world/stage_select/road.h"

namespace Marblemoor {

class StageButton : public platform::ComponentOf<StageButton> {
 public:
  void OnCloned(const platform::CloneMap& map) override;
  platform::Ref<platform::Image> firstStar, secondStar, thirdStar;
  platform::Color goldStarColor = platform::Color::Rgb(255, 200, 40);
  platform::Color greyStarColor{0.92f, 0.92f, 0.97f, 0.4f};  // a pale star still to win
  platform::Ref<platform::RectTransform> rect;
  platform::Ref<platform::Text> stageText;
  platform::Ref<platform::Button> button;
  platform::Ref<platform::Image> icon;
  platform::Ref<platform::Panel> plate;
  platform::Ref<platform::Object> goHighlight;
  platform::Ref<platform::Object> lockIcon;
  Stage stage;
  int32_t x = 0, y = 0;
  std::vector<platform::Ref<Road>> roads;
  std::vector<std::string> children, parents;

  void CreateButton(const Stage& s, int32_t stars, int32_t column, int32_t row);
  void SetStars(int32_t stars);
  // The game type's icon for the world's theme (and monster, for collection).
  static ArtSprite IconFor(GameType type, const std::string& theme, const std::string& monster);
  void SetSprite();
  // Puts the button on its grid square (size s, then scaled by the map).
  void PositionButton(platform::Object* parent, float size, float scale);
  void SetStage();
  // Open or locked look.
  void ShowLocked(bool locked);
  // The stage to play next hops a few times to say "tap me", then rests.
  void StartTapCue() { cueTime_ = 0; cueing_ = true; }
  // The hop or the glow's breathing is still moving the screen.
  bool Animating() const;
  static constexpr float kCueSeconds = 3.0f;

 protected:
  void Update() override;

 private:
  float pulse_ = 0;
  float cueTime_ = 0;
  bool cueing_ = false;
};

}  // namespace Marblemoor
