#pragma once
// Stage attempts: opened with the service when a mini-game starts, every
// answer recorded on the device against its question, and closed with the
// time, the accuracy, the hardest items and the per-question statistics.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "service/api.h"
#include "service/question.h"
#include "service/stage_attempt.h"
#include "world/stage.h"

namespace Lumora::API {

class StageAttemptAPI {
 public:
  // The questions of the attempt in progress, in order of first answer;
  // replaced by an empty list whenever an attempt is opened.
  static inline std::vector<Question> questionsAsked;

  // The device's clock; tests replace it.
  static inline std::function<DateTime()> clock;
  static DateTime Now() { return clock ? clock() : std::chrono::system_clock::now(); }

  // Empties questionsAsked, then POSTs the opening body to "/stageAttempt".
  // The placement-test flag is the stage rules' (ShellHooks::isPlacementStage).
  // Without a token nothing is sent and the callback is never called.
  static void StartStageAttempt(const Marblemoor::Stage& stage, ResponseCallback callback);
  static void StartStageAttempt(const Marblemoor::Stage& stage, bool isPlacementTest, ResponseCallback callback);

  // PUTs the closing body to "/stageAttempt/{stageAttemptID}"; the answer is
  // ignored. Without a token, or without an attempt id (the opening was
  // refused), nothing is sent.
  static void UpdateStageAttempt(const std::string& stageAttemptID, DateTime startTime, float accuracy);

  // Records one answer: correct adds to the correct count, a wrong answer to
  // the wrong count with the submitted keys; both add the milliseconds since
  // timeStarted.
  static void RecordAttempt(const std::string& questionAsked, const std::vector<std::string>& attempts,
                            DateTime timeStarted, bool correct);

  // "level", "version", "gameType", "answerType" and "optionType" (each left
  // out for None), "isPlacementTest", "answerContents", "optionContents".
  static nlohmann::ordered_json OpeningBody(const Marblemoor::Stage& stage, bool isPlacementTest);
  // "time", "accuracy", "countOfQuestions", "hardestItems", "questionsAsked".
  static nlohmann::ordered_json ClosingBody(DateTime startTime, float accuracy);
  // The item of every question with the lowest accuracy, in list order.
  static std::vector<std::string> HardestItems(const std::vector<Question>& questions);
};

}  // namespace Lumora::API
