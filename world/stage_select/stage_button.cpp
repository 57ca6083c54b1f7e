/*
 * Turns one stage record into a map button, shows its stars and lock state, and hands the stage to
 * the game when tapped. The map's builder spawns a clone and calls CreateButton, which keeps the
 * stage and grid cell, then PositionButton, which reads the cell back, and ShowLocked. A tap runs
 * SetStage, which passes the choice on through static fields. Update drives the glow and the hop
 * on separate timers.
 */
#include "world/stage_select/stage_button.h"

#include <cmath>

#include "game/game_utils.h"
#include "platform/log.h"
#include "platform/usage.h"
#include "shell/overlay_screen.h"
#include "shell/ui_controller.h"
#include "rewards/top_bar.h"
#include "world/stage_layout.h"
#include "world/world_builder.h"

namespace Marblemoor {

using namespace platform;

// The stage is stored first because SetSprite reads its gameType. The column and row are only kept
// here; the button moves when PositionButton uses them.
void StageButton::CreateButton(const Stage& s, int32_t stars, int32_t column, int32_t row) {
  stage = s;
  SetStars(stars);
  SetSprite();
  if (stageText) stageText->text = s.ID;
  object().SetName(s.ID);
  x = column;
  y = row;
}

void StageButton::SetStars(int32_t stars) {
  if (firstStar) firstStar->color = stars >= 1 ? goldStarColor : greyStarColor;
  if (secondStar) secondStar->color = stars >= 2 ? goldStarColor : greyStarColor;
  if (thirdStar && stars >= 3) thirdStar->color = goldStarColor;
}

// A missing ArtByTheme and a game type without a case both reach the log line and give a null
// sprite.
ArtSprite StageButton::IconFor(GameType type, const std::string& theme, const std::string& monster) {
  ArtByTheme* art = ArtByTheme::getInstance();
  if (art) {
    switch (type) {
      case GameType::Build: return art->GetBuildingIcon(theme);
      case GameType::Match: return art->GetMatchingGameIcon(theme);
      case GameType::Collect: return art->GetCollectionIcon(monster);
      case GameType::Identify: return art->GetBubblePopIcon(theme);
      case GameType::TrueOrFalse: return art->GetTrueOrFalseIcon(theme);
      case GameType::Sorting: return art->GetSortingGameIcon(theme);
      case GameType::Pair: return art->GetPairingGameIcon(theme);
      case GameType::Fill: return art->GetFillingIcon(theme);
      default: break;
    }
  }
  Log::Info("This type of game is not implemented, or the provided stage is null.");
  return nullptr;
}

void StageButton::SetSprite() {
  if (icon) icon->sprite = IconFor(stage.gameType, WorldBuilder::theme, WorldBuilder::monster);
}

void StageButton::PositionButton(Object* parent, float size, float scale) {
  object().SetParent(parent);
  object().SetLocalScale({1, 1, 1});
  if (!rect) return;
  rect->anchorMin = rect->anchorMax = {0, 1};
  rect->pivot = {0.5f, 0.5f};
  // Rows count downwards but y grows upwards, so the row's offset is negated. With the centred
  // pivot this is the button's middle, which ScaleWorldToScreen relies on.
  rect->anchoredPosition = {CellCentre(x, size) * scale, -CellCentre(y, size) * scale};
  rect->sizeDelta = {size * scale, size * scale};
}

void StageButton::ShowLocked(bool locked) {
  // SetStage does not check stage.unlocked itself, so this flag is what holds back taps on a
  // locked stage.
  if (button) button->interactable = !locked;
  if (lockIcon) lockIcon->SetActive(locked);
  if (plate) plate->color = locked ? Color::Rgb(196, 196, 204) : Color::Rgb(255, 250, 238);
  if (icon) icon->color = locked ? Color{0.6f, 0.6f, 0.65f, 0.8f} : Color{1, 1, 1, 1};
}

void StageButton::SetStage() {
  if (Lumora::UI::OverlayScreen::instance && Lumora::UI::OverlayScreen::instance->isOpen()) return;
  engine().usage().Send("stageSelect.select", {{"world", static_cast<int64_t>(WorldBuilder::curWorld)},
                                                {"stage", stage.ID}});
  // The stage and the last-stage flag are set before playGame, so the game starts with this
  // stage's values.
  GameUtils::stage = stage;
  GameUtils::isLastStage = stage.ID == WorldBuilder::lastStageId;
  const std::string world =
      stage.worldID == 1 ? std::string("World ABC") : "World " + std::to_string(stage.worldID);
  if (TopBar* bar = TopBar::instance.get()) bar->SetStageNumber(world + "   -   Stage " + stage.ID);
  if (auto* ui = Lumora::UI::UIController::getInstance()) ui->playGame();
  // ScaleWorldToScreen looks this id up when the map is next built, to open the view at this
  // button.
  WorldBuilder::mostRecentStage = stage.ID;
  Lumora::UI::OverlayScreen::HideAllOverlays();
}

bool StageButton::Animating() const {
  return cueing_ || (goHighlight && goHighlight->activeInHierarchy() && pulse_ < kCueSeconds);
}

void StageButton::Update() {
  const float dt = static_cast<float>(engine().deltaTime());
  // The glow on a stage waiting to be played breathes for a few seconds and
  // then holds still, so a map left alone paints no new frames.
  if (goHighlight && goHighlight->activeSelf() && pulse_ < kCueSeconds) {
    pulse_ += dt;
    // The step that reaches 3 seconds writes exactly 1, so the glow rests at its normal size and
    // not wherever the sine stood.
    const float s = pulse_ < kCueSeconds ? 1.0f + 0.06f * std::sin(pulse_ * 3.2f) : 1.0f;
    goHighlight->SetLocalScale({s, s, 1});
  }
  if (cueing_) {
    // Three hops, each lower than the last.
    cueTime_ += dt;
    float s = 1;
    if (cueTime_ < kCueSeconds) {
      // The absolute sine returns to zero at each whole second, giving three hops, and the last
      // factor lowers them: the peaks at 0.5, 1.5 and 2.5 s are about 1.117, 1.07 and 1.023.
      const float hop = std::fabs(std::sin(cueTime_ * 3.14159265f));
      s = 1.0f + 0.14f * hop * (1.0f - cueTime_ / kCueSeconds);
    } else {
      cueing_ = false;
    }
    object().SetLocalScale({s, s, 1});
  }
}

// A clone's references name the template's parts until Remap swaps in its own, so a new reference
// field needs a line here too. Road links are dropped instead, because MakeRoads fills them per
// button.
void StageButton::OnCloned(const CloneMap& map) {
  firstStar = map.Remap(firstStar);
  secondStar = map.Remap(secondStar);
  thirdStar = map.Remap(thirdStar);
  rect = map.Remap(rect);
  stageText = map.Remap(stageText);
  button = map.Remap(button);
  icon = map.Remap(icon);
  plate = map.Remap(plate);
  goHighlight = map.Remap(goHighlight);
  lockIcon = map.Remap(lockIcon);
  roads.clear();
}

}  // namespace Marblemoor
