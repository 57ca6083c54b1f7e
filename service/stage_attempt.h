#pragma once
// The summary of one stage attempt: its id, how long it took and how well
// it went.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/json_serializable.h"

namespace Lumora::API {

// A moment on the device's local clock.
using DateTime = std::chrono::system_clock::time_point;

class StageAttempt : public UI::JsonSerializable {
 public:
  // CreatedDate is the moment of construction when not given.
  StageAttempt(std::string id = {}, int64_t time = 0, float accuracy = 0, std::optional<DateTime> createdDate = {});

  std::string StageAttemptID;
  int64_t Time = 0;  // milliseconds
  float Accuracy = 0;
  DateTime CreatedDate;

  // "_id", "time", "accuracy", "createdDate" (local time as
  // "YYYY-MM-DD HH:MM:SS"), in that order.
  nlohmann::ordered_json ToJSON() const override;
  // Reads the same keys back; absent or unreadable ones keep the defaults
  // (a created date that does not read is the moment of reading).
  static StageAttempt FromJSON(const nlohmann::json& object);

  // The date and time as "createdDate" writes it, and back.
  static std::string FormatDate(DateTime moment);
  static std::optional<DateTime> ParseDate(const std::string& text);
};

}  // namespace Lumora::API
