#pragma once
// Plain records that travel between the routes and the store. Times are
// seconds since the Unix epoch.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct UserRecord {
  std::string id;            // random, 24 hex digits
  std::string username;      // as registered; looked up without regard to letter case
  std::string passwordHash;  // argon2id string; never leaves the service
  std::string userType;      // "Teacher", "Parent", "Player"
  std::string firstName;
  std::string lastName;
  std::string email;
  std::string avatar = "avatar-1";
  std::string grade;
  int64_t marblesAvailable = 0;
  int64_t marblesEarned = 0;
  bool placementComplete = false;
  int startingWorld = 1;
  int64_t createdAt = 0;
  std::string createdBy;  // the grown-up whose roster made the account; empty otherwise
  bool receivePromotions = false;
  std::string promoCode;
};

struct SessionRecord {
  std::string userId;
  int64_t expiresAt = 0;
};

// Best result of one level for one player.
struct LevelProgress {
  int64_t levelId = 0;
  bool mastered = false;
  int64_t stars = 0;
  bool operator==(const LevelProgress&) const = default;
};

struct OwnedItem {
  std::string itemId;
  int64_t quantity = 0;
  bool operator==(const OwnedItem&) const = default;
};

struct QuestionStats {
  std::string item;
  int64_t timesAnswered = 0;
  int64_t correctAnswers = 0;
  int64_t incorrectAnswers = 0;
  double itemAccuracy = 0;
  int64_t timeSpent = 0;
  std::string incorrectSubmissionsJson = "[]";
};

struct AttemptOpening {
  int64_t level = 0;
  int64_t version = 0;
  std::string gameType;
  std::string answerType;  // empty when left out
  std::string optionType;
  bool isPlacementTest = false;
  std::string bodyJson;  // the opening as received
  int64_t createdAt = 0;
};

struct AttemptClosing {
  int64_t timeMs = 0;
  double accuracy = 0;
  int64_t countOfQuestions = 0;
  std::string hardestItemsJson = "[]";
  std::vector<QuestionStats> questions;
  int64_t closedAt = 0;
};

struct AttemptRecord {
  std::string id;
  std::string userId;
  AttemptOpening opening;
  std::optional<AttemptClosing> closing;  // questions included
};

struct GroupRecord {
  std::string id;
  std::string ownerId;
  std::string name;
  std::string code;  // the class picture code, "3,0,5,2"; empty for a home group
  std::string avatar = "avatar-1";
  int64_t createdAt = 0;
  bool active = true;
  std::string gradeListJson = "[]";
};

}  // namespace server

namespace server {

// The password hash of a registered student who has no code yet: no
// secret verifies against it; a roster that takes the student in gives
// them a code.
constexpr const char* kNoCodeYet = "!";

// User names are matched without regard to ASCII letter case.
inline std::string UsernameKey(std::string_view username) {
  std::string key(username);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace server
