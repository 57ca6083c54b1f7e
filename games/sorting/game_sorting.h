#pragma once
// Sorting: a row of bins, one per category, that stays for the whole
// stage, and one item at a time above them; the child drags the item into
// the bin it belongs to. A right bin moves on after a pause; a wrong bin
// costs a life, the spoken instruction is said again and the next item
// follows without a second try. Runs on the shared stage lifecycle.
#include <string>
#include <vector>

#include "game/option_template.h"
#include "game/stage_game.h"
#include "games/sorting/bin_row.h"
#include "platform/renderer2d.h"
#include "platform/touch_area.h"

namespace Marblemoor {

class EffectsOnEvent;

class GameSorting : public platform::ComponentOf<GameSorting, StageGame> {
 public:
  // How long a rightly sorted item takes to drop into its bin.
  static constexpr float kSinkSeconds = 0.35f;
  // Pause before an item that appears says its word.
  static constexpr float kSayItemDelay = 0.3f;

  // Scene settings.
  std::vector<platform::Ref<platform::Object>> itemTemplates;
  platform::Ref<platform::Object> binTemplate;
  platform::Ref<platform::Renderer2D> targetRenderer;  // its world size is one bin's
  platform::Ref<platform::TouchArea2D> targetBounds;   // the drop area over the bins
  float itemScale = 1;
  float targetScale = 1;
  float bufferSpace = 0.75f;
  OptionLook itemLook;  // what the item templates were built with
  platform::Vec3 itemPlace{0, 1, -1};
  platform::Ref<EffectsOnEvent> cheer;  // sparkles, moved over the chosen bin

  // State.
  std::vector<platform::Ref<Option>> targets;  // the bins, in order

  GameSorting() {
    delayBetweenQuestions = 1.75f;
    instructionDelay = 0;
  }

  // The drag behaviour's callback: the item released over the bins.
  void SubmissionAttempt(Option& item);
  // An item is shown and waits to be sorted.
  bool awaitingDrop() const { return awaiting_ && !gameOver(); }

  void SetQuestions(const nlohmann::json& items) override;
  void OnCloned(const platform::CloneMap& map) override;

 protected:
  void BeforeFirstQuestion() override { CreateTargets(); }
  void BuildQuestion() override { CreateQuestion(); }

 private:
  // Why the level cannot be played, or empty.
  std::string Unplayable() const;
  void CreateTargets();
  void CreateQuestion();
  platform::Routine IncorrectRoutine();
  platform::Routine SinkIntoBin(platform::Ref<platform::Object> item, platform::Vec3 bin);
  platform::Routine SayItem(platform::Ref<Option> item);
  bool awaiting_ = false;
};

}  // namespace Marblemoor
