/*
 * Converts an attempt's summary to JSON and back, with the date as local text. That text carries
 * no zone or fraction of a second, so a round trip keeps whole seconds and depends on the device's
 * zone.
 */
#include "service/stage_attempt.h"

#include <ctime>
#include <iomanip>
#include <sstream>

namespace Lumora::API {

StageAttempt::StageAttempt(std::string id, int64_t time, float accuracy, std::optional<DateTime> createdDate)
    : StageAttemptID(std::move(id)), Time(time), Accuracy(accuracy),
      CreatedDate(createdDate.value_or(std::chrono::system_clock::now())) {}

std::string StageAttempt::FormatDate(DateTime moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::ostringstream out;
  out << std::put_time(&local, "%Y-%m-%d %H:%M:%S");
  return out.str();
}

std::optional<DateTime> StageAttempt::ParseDate(const std::string& text) {
  std::tm local{};
  std::istringstream in(text);
  in >> std::get_time(&local, "%Y-%m-%d %H:%M:%S");
  if (in.fail()) return std::nullopt;
  in >> std::ws;
  // Trailing blanks were skipped above, so anything left rejects the text: "2024-01-05 10:00:00 x"
  // gives no date.
  if (!in.eof()) return std::nullopt;
  // A negative value makes mktime work out itself whether daylight saving applies; the zero from
  // initialisation would claim standard time.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  return std::chrono::system_clock::from_time_t(seconds);
}

nlohmann::ordered_json StageAttempt::ToJSON() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["_id"] = StageAttemptID;
  out["time"] = Time;
  out["accuracy"] = Accuracy;
  out["createdDate"] = FormatDate(CreatedDate);
  return out;
}

StageAttempt StageAttempt::FromJSON(const nlohmann::json& object) {
  StageAttempt attempt;
  if (!object.is_object()) return attempt;
  if (auto it = object.find("_id"); it != object.end() && it->is_string()) attempt.StageAttemptID = *it;
  // Integers only: 1500 is taken, while 1500.0 leaves the time at 0.
  if (auto it = object.find("time"); it != object.end() && it->is_number_integer()) attempt.Time = *it;
  if (auto it = object.find("accuracy"); it != object.end() && it->is_number()) attempt.Accuracy = *it;
  if (auto it = object.find("createdDate"); it != object.end() && it->is_string()) {
    if (auto date = ParseDate(*it)) attempt.CreatedDate = *date;
  }
  return attempt;
}

}  // namespace Lumora::API
