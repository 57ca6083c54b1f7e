/*
 * Takes the stage map from a world number to a screen of placed buttons and roads. Start arms a
 * fetch, and Update polls until the animations are there and it has either held stages or a
 * verified network. InitializeWorld fills dictionaryOfStages, then either starts a placement stage
 * or runs ProcessStages, MakeRoads, BuildStageButtons and ScaleWorldToScreen in that order, since
 * each uses what earlier steps left in the layout, the button dictionary or the map's size. The
 * flags callStageAPI, worldIsInitiated and worldIsParsed tell Update which step is still due.
 */
#include "world/stage_select/world_map.h"

#include <algorithm>

#include "content/asset_manager.h"
#include "game/game_utils.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "rewards/top_bar.h"
#include "service/content_apis.h"
#include "service/player.h"
#include "shell/overlay_screen.h"
#include "shell/reachability_setup.h"
#include "shell/ui_controller.h"
#include "world/world_select_state.h"

namespace Marblemoor::StageMap {

using namespace platform;
using Lumora::API::HttpStatusCode;

namespace {
void Reverify() {
  if (Reachability* r = Reachability::Current()) r->forceReverification();
}
}  // namespace

void WorldBuilder::Awake() { instance = MakeRef(this); }

void WorldBuilder::OnDestroy() {
  // If a newer builder's Awake has already taken the slot, its reference is left in place.
  if (instance.get() == this) instance = {};
}

void WorldBuilder::Start() {
  callStageAPI = true;
  worldIsInitiated = false;
  Reverify();
  if (AssetManager* assets = AssetManager::GetInstance())
    // World select starts this load; a map reached another way starts it here.
    if (!assets->GetWorldAnims(curWorld) && AssetManager::worldCurrenltyLoading != curWorld)
      assets->LoadWorldAnimations(curWorld);
}

void WorldBuilder::Update() {
  if (worldIsParsed) return;
  AssetManager* assets = AssetManager::GetInstance();
  // Nothing is built or fetched until this world's animations are loaded; without an AssetManager
  // the wait is skipped.
  if (assets && !assets->GetWorldAnims(curWorld)) return;
  const ReachabilityStatus status = Lumora::UI::CurrentNetworkStatus();
  const bool pending = status == ReachabilityStatus::PendingVerification;
  if (stagesJSON.is_array() && !worldIsInitiated && WorldSelectState::worldIconsLoaded()) {
    // Set before the call so that Update stops polling in a placement test too, where
    // InitializeWorld returns before it sets the flag itself.
    worldIsParsed = true;
    InitializeWorld(stagesJSON);
    return;
  }
  if (callStageAPI) {
    if (pending || worldIsInitiated) return;
    if (status == ReachabilityStatus::NetVerified) {
      // Lowered before the request goes out, so later frames do not send it again while the answer
      // is on its way. StagesAnswer raises it after a failure.
      callStageAPI = false;
      // The answer may come after this screen is gone, so the callback holds a Ref and drops the
      // answer when it yields null.
      Ref<WorldBuilder> self = MakeRef(this);
      Lumora::API::StageAPI::GetStagesForWorld(std::to_string(curWorld), [self](HttpStatusCode code, nlohmann::json a) {
        if (WorldBuilder* b = self.get()) b->StagesAnswer(static_cast<int>(code), a);
      });
    } else {
      GameUtils::TestConnection();
    }
    return;
  }
  if (!pending) GameUtils::TestConnection();
}

void WorldBuilder::StagesAnswer(int status, const nlohmann::json& stages) {
  if (status == 200) {
    InitializeWorld(stages);
    return;
  }
  Log::Warning("The stages of world " + std::to_string(curWorld) + " could not be fetched (" + std::to_string(status) + ")");
  // Arms the fetch again. Update then sends it once the renewed network check has left the pending
  // state and come out verified.
  callStageAPI = true;
  Reverify();
}

void WorldBuilder::InitializeWorld(const nlohmann::json& stages) {
  worldIsInitiated = true;
  stagesJSON = stages;
  TopBar::SetTopBarTitle(WorldTitle(curWorld));
  if (stages.is_array()) {
    for (const auto& record : stages) {
      Stage s = ExtractStage(record);
      // The first record with an ID wins; a later duplicate is ignored.
      dictionaryOfStages.try_emplace(s.ID, s);
    }
    // The last stage is the last record in the list's own order, not the one with the highest
    // number.
    if (!stages.empty()) lastStageId = ExtractStage(stages.back()).ID;
  }
  if (GameUtils::isPlacementTest) {
    StartNextPlacementStage();
    return;
  }
  ProcessStages();
  worldIsParsed = true;
  MakeRoads();
  BuildStageButtons();
  // ProcessStages has just set both totals from the layout. An xTotal of 5 becomes 12 cells, and
  // at a worldScale of 0.8 the map is 12 * 160 * 0.8 = 1536 units wide. ScaleWorldToScreen needs
  // this size, so it runs afterwards.
  xTotal = xTotal * 2 + 2;
  yTotal = yTotal * 2 + 2;
  if (rect) rect->sizeDelta = {xTotal * 160.f * worldScale, yTotal * 160.f * worldScale};
  ScaleWorldToScreen();
}

// Each call starts one stage of the test, and the call after the last one ends it and unlocks the
// world. An empty or missing list goes straight to that end.
void WorldBuilder::StartNextPlacementStage() {
  const size_t count = placementStages.is_array() ? placementStages.size() : 0;
  if (static_cast<size_t>(placementStageIndex) < count) {
    const auto& element = placementStages[static_cast<size_t>(placementStageIndex)];
    // The dictionary is keyed by strings, so the number 12 must become "12" to be found.
    const std::string id = element.is_number_integer() ? std::to_string(element.get<int64_t>())
                                                       : element.is_string() ? element.get<std::string>() : "";
    auto it = dictionaryOfStages.find(id);
    // Advanced before the result is checked, so an unknown id is passed over by the call below and
    // a known one is not started again next time.
    ++placementStageIndex;
    if (it == dictionaryOfStages.end()) {
      Log::Error("Placement stage " + id + " is not among the stages of world " + std::to_string(curWorld));
      StartNextPlacementStage();
      return;
    }
    GameUtils::stage = it->second;
    if (TopBar* bar = TopBar::instance.get())
      bar->SetStageNumber("World " + std::to_string(it->second.worldID) + " - Placement Test");
    if (auto* ui = Lumora::UI::UIController::getInstance()) ui->playGame();
    mostRecentStage = it->second.ID;
    Lumora::UI::OverlayScreen::HideAllOverlays();
    return;
  }
  Lumora::API::Player::UpdateStartingWorld(curWorld);
  WorldSelectState::placementUnlocked = true;
  GameUtils::WipePlacementTest();
  if (TopBar* bar = TopBar::instance.get()) bar->ShowAlert("World " + std::to_string(curWorld) + " Unlocked");
}

// Spawns one button per stage in layout order and records it by id. A stage whose button can't be
// made is left out of dictionaryStageButtons, so the later steps must look ids up and not assume
// they exist.
void WorldBuilder::ProcessStages() {
  layout = LayOutStages(dictionaryOfStages, Lumora::API::Player::unsentProgress, Lumora::API::Player::playerID);
  dictionaryStageButtons.clear();
  Object* holder = buttonParent.get();
  for (const std::string& id : layout.order) {
    const StageNode& node = layout.nodes.at(id);
    const Stage& stage = dictionaryOfStages.at(id);
    Object* o = stageButtonTemplate ? engine().Spawn(*stageButtonTemplate, holder) : nullptr;
    StageButton* b = o ? o->GetComponent<StageButton>() : nullptr;
    if (!b) continue;
    b->CreateButton(stage, stage.starsEarned, node.x, node.y);
    if (b->button) {
      // Clears whatever the clone brought along, so that one tap runs SetStage once.
      b->button->RemoveAllListeners();
      b->button->AddListener([ref = MakeRef(b)] {
        if (StageButton* s = ref.get()) s->SetStage();
      });
    }
    b->children = node.children;
    b->parents = node.parents;
    dictionaryStageButtons[id] = MakeRef(b);
  }
  xTotal = layout.xTotal;
  yTotal = layout.yTotal;
}

// Road pieces are worked out in unscaled units and multiplied by worldScale here, as the buttons
// are. A piece at left 200 and top 100 lands at (160, -80) when the scale is 0.8. Each road is
// also noted on the button of the stage that lists it, which BuildStageButtons uses to tint it.
void WorldBuilder::MakeRoads() {
  MakeAllRoads(layout, {buttonSize, roadWidth});
  Object* holder = roadParent.get();
  if (!holder || !roadTemplate) return;
  for (const std::string& id : layout.order) {
    auto button = dictionaryStageButtons.find(id);
    for (const RoadPiece& piece : layout.nodes.at(id).roads) {
      Object* o = engine().Spawn(*roadTemplate, holder);
      o->SetName(piece.name);
      Road* road = o->GetComponent<Road>();
      auto* r = RectTransform::Of(*o);
      if (r) {
        r->anchorMin = r->anchorMax = {0, 1};
        r->pivot = {0, 1};
        r->anchoredPosition = {piece.rect.left * worldScale, -piece.rect.top * worldScale};
        r->sizeDelta = {piece.rect.width * worldScale, piece.rect.height * worldScale};
      }
      if (road && button != dictionaryStageButtons.end() && button->second) button->second->roads.push_back(MakeRef(road));
    }
  }
}

void WorldBuilder::BuildStageButtons() {
  std::vector<Road*> behind;
  for (auto& [id, ref] : dictionaryStageButtons) {
    StageButton* b = ref.get();
    if (!b) continue;
    b->PositionButton(buttonParent.get(), buttonSize, worldScale);
    b->ShowLocked(!b->stage.unlocked);
    // The glow marks stages that are open but have no stars yet.
    if (b->goHighlight) b->goHighlight->SetActive(b->stage.unlocked && b->stage.starsEarned == 0);
    if (b->stage.starsEarned == 0)
      for (auto& road : b->roads)
        if (Road* r = road.get()) behind.push_back(r);
  }
  // The open stage without stars nearest the start is the one to play next.
  StageButton* next = nullptr;
  // The map runs in string order, where "10" comes before "2", so the choice goes by grid place:
  // smallest column first, then smallest row. Of open stages at (4,1), (2,3) and (2,1), the last
  // one gets the cue.
  for (auto& [id, ref] : dictionaryStageButtons) {
    StageButton* b = ref.get();
    if (!b || !b->stage.unlocked || b->stage.starsEarned != 0) continue;
    if (!next || b->x < next->x || (b->x == next->x && b->y < next->y)) next = b;
  }
  if (next) next->StartTapCue();
  for (Road* r : behind) {
    // Roads listed by stages without stars get the road colour times lockedColor, so a red of 236
    // becomes 177. They also move to index 0, ahead of the other roads in the holder.
    if (r->image) r->image->color = Color{roadColor.r * lockedColor.r, roadColor.g * lockedColor.g,
                                          roadColor.b * lockedColor.b, roadColor.a * lockedColor.a};
    if (r->edge) r->edge->color = Color::Rgb(150, 150, 150);
    r->object().SetSiblingIndex(0);
  }
}

void WorldBuilder::ScaleWorldToScreen() {
  if (rect) {
    // Returns false and leaves both outputs untouched when the stage has no button here, as when
    // the last stage played belongs to another world.
    auto centre = [&](const std::string& id, Vec2& at, float& side) {
      auto it = dictionaryStageButtons.find(id);
      if (it == dictionaryStageButtons.end() || !it->second || !it->second->rect) return false;
      at = it->second->rect->anchoredPosition;
      side = it->second->rect->sizeDelta.x;
      return true;
    };
    Vec2 first{0, 0}, recent{0, 0};
    float side = 0;
    centre("1", first, side);
    if (!centre(mostRecentStage, recent, side)) recent = first;
    // The stage played last opens widthOffset from the left edge and
    // heightOffset from the bottom (the canvas is the reference size, so no
    // conversion), moved as little as needed to keep it whole on the screen
    // beside the first stage when both fit; a map that fits below the top
    // bar is centred instead.
    const float half = side / 2 + kMargin;
    // The first argument is the offset that would put the recent stage at widthOffset: with its
    // centre at 1000 and widthOffset 290 that is -710. The last two bound a button's centre so
    // that its whole width and kMargin stay on the screen.
    rect->anchoredPosition.x =
        OpeningOffset(widthOffset - recent.x, recent.x, first.x, half, kCanvasWidth - half);
    const float mapHeight = rect->sizeDelta.y;
    const float room = kCanvasHeight - kTopBarHeight;
    rect->anchoredPosition.y =
        mapHeight <= room ? -kTopBarHeight - (room - mapHeight) / 2
                          : OpeningOffset(-(kCanvasHeight - heightOffset) - recent.y, recent.y, first.y,
                                          -kCanvasHeight + half, -kTopBarHeight - half);
    ClampMap();
  }
  // Runs even without a rect, so the loading screen does not stay up over the map.
  if (auto* ui = Lumora::UI::UIController::getInstance()) ui->HideLoadingScreen();
}

// Runs after the opening scroll and after each drag move. The fitting cases are handled apart
// because std::clamp needs its lower bound not to exceed the upper one. On a canvas 1000 wide, a
// map of 1400 may have x from -440 to 40.
void WorldBuilder::ClampMap() {
  if (!rect) return;
  const float w = rect->sizeDelta.x, h = rect->sizeDelta.y;
  float& x = rect->anchoredPosition.x;
  float& y = rect->anchoredPosition.y;
  // Sideways: no further than a margin past either end; a narrow map is centred.
  if (w + 2 * kMargin <= kCanvasWidth) x = (kCanvasWidth - w) / 2;
  else x = std::clamp(x, kCanvasWidth - w - kMargin, kMargin);
  // Up and down (y is the map's top below the screen's top, negative down).
  const float room = kCanvasHeight - kTopBarHeight;
  // A map that fits is centred below the top bar. A taller one scrolls between its top touching
  // the bar and its bottom standing kMargin above the screen's lower edge.
  if (h <= room) y = -kTopBarHeight - (room - h) / 2;
  else y = std::clamp(y, -kTopBarHeight, h - kCanvasHeight + kMargin);
}

}  // namespace Marblemoor::StageMap
