/*
 * Works out totals and accuracy from the two counters at each call, so the written JSON agrees
 * with them.
 */
#include "service/question.h"

namespace Lumora::API {

float Question::accuracy() const {
  const int64_t answered = timesAnswered();
  // Without this, 0/0 would give NaN, which JSON cannot hold. Three correct and one wrong give
  // 0.75.
  if (answered == 0) return 0.0f;
  return static_cast<float>(correctAnswers) / static_cast<float>(answered);
}

nlohmann::ordered_json Question::ToJSON() const {
  nlohmann::ordered_json submissions = nlohmann::ordered_json::array();
  for (const auto& keys : incorrectSubmissions) submissions.push_back(keys);
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["item"] = item;
  out["timesAnswered"] = timesAnswered();
  out["correctAnswers"] = correctAnswers;
  out["incorrectAnswers"] = incorrectAnswers;
  out["itemAccuracy"] = accuracy();
  out["incorrectSubmissions"] = std::move(submissions);
  out["timeSpent"] = timeSpent;
  return out;
}

}  // namespace Lumora::API
