#pragma once
// Answer statistics of one question within the stage attempt in progress.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/json_serializable.h"

namespace Lumora::API {

class Question : public UI::JsonSerializable {
 public:
  Question() = default;
  explicit Question(std::string item) : item(std::move(item)) {}

  std::string item;  // the question's key (normally the asked item's id)
  int64_t correctAnswers = 0;
  int64_t incorrectAnswers = 0;
  // For each wrong answer, the keys the child submitted, in order.
  std::vector<std::vector<std::string>> incorrectSubmissions;
  int64_t timeSpent = 0;  // milliseconds, summed over all answers

  int64_t timesAnswered() const { return correctAnswers + incorrectAnswers; }
  // correct / answered; 0 for a question not answered yet.
  float accuracy() const;

  // "item", "timesAnswered", "correctAnswers", "incorrectAnswers",
  // "itemAccuracy", "incorrectSubmissions", "timeSpent", in that order.
  nlohmann::ordered_json ToJSON() const override;
};

}  // namespace Lumora::API
