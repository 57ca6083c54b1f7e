#pragma once
// The stage map screen's builder: fetches the world's stages (or reuses
// the ones held from the last visit), lays them out, places buttons and
// roads, scales the map and scrolls it to the stage played last. In a
// placement test it starts the next placement stage instead.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/ui.h"
#include "world/stage_layout.h"
#include "world/stage_select/stage_button.h"
#include "world/world_builder.h"

namespace Marblemoor::StageMap {

// The screen's part of the builder; the run-wide fields are those of
// Marblemoor::WorldBuilder.
class WorldBuilder : public platform::ComponentOf<WorldBuilder>, public Marblemoor::WorldBuilder {
 public:
  static inline platform::Ref<WorldBuilder> instance;
  static constexpr float kTopBarHeight = 150;  // the strip the top bar covers
  static constexpr float kMargin = 40;         // room left past the map's ends

  platform::Ref<platform::Object> stageButtonTemplate, roadTemplate;
  StageDictionary dictionaryOfStages;
  std::map<std::string, platform::Ref<StageButton>> dictionaryStageButtons;
  StageLayout layout;
  float buttonSize = 160;
  float roadWidth = 20;
  platform::Color lockedColor{0.75f, 0.75f, 0.75f, 1};
  platform::Color roadColor = platform::Color::Rgb(236, 206, 150);
  platform::Ref<platform::RectTransform> rect, parentRect;
  platform::Ref<platform::Object> roadParent, buttonParent;
  float worldScale = 0.66f;
  float widthOffset = 290, heightOffset = 810;
  bool callStageAPI = false;
  bool worldIsParsed = false;
  int32_t xTotal = 0, yTotal = 0;

  void InitializeWorld(const nlohmann::json& stages);
  void ProcessStages();
  void MakeRoads();
  void BuildStageButtons();
  void ScaleWorldToScreen();
  // Keeps the map inside the screen (scrolling and dragging).
  void ClampMap();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StagesAnswer(int status, const nlohmann::json& stages);
  void StartNextPlacementStage();
};

}  // namespace Marblemoor::StageMap
