/*
 * Follows one attempt from opening to closing through the shared list questionsAsked. Opening
 * empties the list, each recorded answer updates or adds an entry, and closing turns the entries
 * into totals and statistics. The caller keeps the attempt's id and start time and hands them back
 * at the close. Closing leaves the list filled until the next opening.
 */
#include "service/stage_attempt_api.h"

#include <algorithm>

#include "platform/log.h"
#include "service/endpoint_url.h"
#include "service/request_headers.h"
#include "shell/shell_hooks.h"

namespace Lumora::API {

namespace {

const EndpointUrl kAttempts("/stageAttempt");
const EndpointUrl kAttempt("/stageAttempt/{stageAttemptID}");

nlohmann::ordered_json Contents(const Marblemoor::OptionContent& contents) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["hasAudio"] = contents.hasAudio;
  out["hasText"] = contents.hasText;
  out["hasImage"] = contents.hasImage;
  out["hasPhoneme"] = contents.hasPhoneme;
  return out;
}

// Uses the replaceable clock, so start must come from the same clock. Parts of a millisecond are
// cut off, and a clock set back in between gives a negative result.
int64_t MillisecondsSince(DateTime start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(StageAttemptAPI::Now() - start).count();
}

}  // namespace

nlohmann::ordered_json StageAttemptAPI::OpeningBody(const Marblemoor::Stage& stage, bool isPlacementTest) {
  using Marblemoor::ItemType;
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["level"] = stage.levelID;
  body["version"] = stage.version;
  body["gameType"] = std::string(Marblemoor::GameTypeName(stage.gameType));
  if (stage.answerType != ItemType::None) body["answerType"] = std::string(Marblemoor::ItemTypeName(stage.answerType));
  if (stage.optionType != ItemType::None) body["optionType"] = std::string(Marblemoor::ItemTypeName(stage.optionType));
  body["isPlacementTest"] = isPlacementTest;
  body["answerContents"] = Contents(stage.answerContents);
  body["optionContents"] = Contents(stage.optionContents);
  return body;
}

void StageAttemptAPI::StartStageAttempt(const Marblemoor::Stage& stage, ResponseCallback callback) {
  // Calling an empty std::function would throw, so an unset hook is tested first and counts as no
  // placement test.
  const bool placement = UI::ShellHooks::isPlacementStage && UI::ShellHooks::isPlacementStage();
  StartStageAttempt(stage, placement, std::move(callback));
}

void StageAttemptAPI::StartStageAttempt(const Marblemoor::Stage& stage, bool isPlacementTest,
                                        ResponseCallback callback) {
  // Cleared ahead of the token check, so that answers recorded without a sign-in also start from
  // an empty list.
  questionsAsked.clear();
  nlohmann::ordered_json body = OpeningBody(stage, isPlacementTest);
  if (APIUtils::getCurrentAuthToken().empty()) return;
  API::send(kAttempts, HttpMethod::POST, JsonAuthHeaders(), std::move(body), std::move(callback));
}

// With accuracies 1.0, 0.5 and 0.5 the last two items are returned. When all are equal, even at
// 1.0, every item is. No questions give an empty list.
std::vector<std::string> StageAttemptAPI::HardestItems(const std::vector<Question>& questions) {
  std::vector<std::string> items;
  if (questions.empty()) return items;
  float lowest = questions.front().accuracy();
  // The minimum is a copy of one of the accuracies computed again below, so the exact float
  // comparison there finds at least one match.
  for (const Question& question : questions) lowest = std::min(lowest, question.accuracy());
  for (const Question& question : questions)
    if (question.accuracy() == lowest) items.push_back(question.item);
  return items;
}

// The accuracy is the caller's figure and is not recomputed from the questions. "countOfQuestions"
// adds up answers: two questions answered three times and once give 4.
nlohmann::ordered_json StageAttemptAPI::ClosingBody(DateTime startTime, float accuracy) {
  int64_t answers = 0;
  nlohmann::ordered_json questions = nlohmann::ordered_json::array();
  for (const Question& question : questionsAsked) {
    answers += question.timesAnswered();
    questions.push_back(question.ToJSON());
  }
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["time"] = MillisecondsSince(startTime);
  body["accuracy"] = accuracy;
  body["countOfQuestions"] = answers;
  body["hardestItems"] = HardestItems(questionsAsked);
  body["questionsAsked"] = std::move(questions);
  return body;
}

void StageAttemptAPI::UpdateStageAttempt(const std::string& stageAttemptID, DateTime startTime, float accuracy) {
  if (APIUtils::getCurrentAuthToken().empty()) return;
  if (stageAttemptID.empty()) {
    // The opening was refused or never answered: there is no attempt to close.
    platform::Log::Warning("Stage attempt not closed: it was never opened with the service");
    return;
  }
  API::send(kAttempt.with("{stageAttemptID}", stageAttemptID), HttpMethod::PUT, JsonAuthHeaders(),
            ClosingBody(startTime, accuracy));
}

void StageAttemptAPI::RecordAttempt(const std::string& questionAsked, const std::vector<std::string>& attempts,
                                    DateTime timeStarted, bool correct) {
  // A question asked again is matched by its key and keeps its first position, so the list holds
  // one entry per key.
  auto it = std::find_if(questionsAsked.begin(), questionsAsked.end(),
                         [&](const Question& question) { return question.item == questionAsked; });
  if (it == questionsAsked.end()) {
    questionsAsked.emplace_back(questionAsked);
    // Adding an element may move the vector's storage, so the iterator is taken afresh.
    it = std::prev(questionsAsked.end());
  }
  it->timeSpent += MillisecondsSince(timeStarted);
  if (correct) {
    ++it->correctAnswers;
  } else {
    ++it->incorrectAnswers;
    it->incorrectSubmissions.push_back(attempts);
  }
}

}  // namespace Lumora::API
