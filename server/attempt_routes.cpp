// Stage attempts: opened when a mini-game starts, closed with the time,
// accuracy, hardest items and per-question statistics.
#include "server/game_services.h"

namespace server {
namespace {

using nlohmann::json;

constexpr size_t kMaxQuestions = 1000;

// A text field of at most 100 bytes, left as it is when absent.
bool OptionalShortText(const json& body, const char* key, std::string& out, Response& res) {
  if (!body.contains(key)) return true;
  std::optional<std::string> text = TextField(body, key, res, 100);
  if (!text) return false;
  out = *text;
  return true;
}

// Only checks. The flags themselves are stored with the whole body in Open.
bool ContentFlags(const json& body, const char* key, Response& res) {
  auto it = body.find(key);
  if (it == body.end()) return true;
  if (!it->is_object()) {
    ReplyError(res, 400, std::string("\"") + key + "\" must be an object of true/false flags");
    return false;
  }
  for (const auto& [flag, value] : it->items()) {
    if (!value.is_boolean()) {
      ReplyError(res, 400, std::string("\"") + key + "\".\"" + flag + "\" must be true or false");
      return false;
    }
  }
  return true;
}

void Open(GameServices& game, const UserRecord& user, const Request& req, Response& res) {
  std::optional<json> body = JsonObjectBody(req, res);
  if (!body) return;
  AttemptOpening opening;
  auto level = IntegerField(*body, "level", res, 0);
  if (!level) return;
  auto version = IntegerField(*body, "version", res);
  if (!version) return;
  auto gameType = TextField(*body, "gameType", res, 100);
  if (!gameType) return;
  auto placement = BoolField(*body, "isPlacementTest", res);
  if (!placement) return;
  if (!OptionalShortText(*body, "answerType", opening.answerType, res) ||
      !OptionalShortText(*body, "optionType", opening.optionType, res) || !ContentFlags(*body, "answerContents", res) ||
      !ContentFlags(*body, "optionContents", res)) {
    return;
  }
  // Comes after the field checks, so a malformed body gets 400 and only a well-formed one for an
  // unplayed level gets 404.
  if (!game.content.Current()->playedLevels.count(*level)) {
    ReplyError(res, 404, "no stage plays level " + std::to_string(*level));
    return;
  }
  opening.level = *level;
  opening.version = *version;
  opening.gameType = *gameType;
  opening.isPlacementTest = *placement;
  // Keeps the whole body, including the content flags and fields that no line here reads.
  opening.bodyJson = body->dump();
  opening.createdAt = game.accounts.Now();
  const std::string id = RandomHex(12);
  // The attempt is stored under this user's id. Close passes the id of its own caller, which is
  // how another player's attempt counts as not found.
  game.storage.OpenAttempt(id, user.id, opening);
  ReplyJson(res, 200, {{"_id", id}, {"level", opening.level}});
}

// Empty when some element is not a text, with the 400 already written to `res`; an empty array is
// fine. The callers here use it as a check only and store the JSON itself.
std::optional<std::vector<std::string>> TextList(const json& list, const std::string& what, Response& res) {
  if (!list.is_array()) {
    ReplyError(res, 400, what + " must be an array of texts");
    return std::nullopt;
  }
  std::vector<std::string> texts;
  for (const json& text : list) {
    if (!text.is_string()) {
      ReplyError(res, 400, what + " must be an array of texts");
      return std::nullopt;
    }
    texts.push_back(text.get<std::string>());
  }
  return texts;
}

std::optional<QuestionStats> ReadQuestion(const json& entry, size_t index, Response& res) {
  // Counts from 0, so the third question is reported as questionsAsked[2].
  const std::string where = "questionsAsked[" + std::to_string(index) + "]";
  if (!entry.is_object()) {
    ReplyError(res, 400, where + " must be an object");
    return std::nullopt;
  }
  QuestionStats q;
  auto item = TextField(entry, "item", res, 200);
  if (!item) return std::nullopt;
  q.item = *item;
  // Pairs each JSON key with the address of its field, so one loop reads and stores all four
  // numbers. A new integer field needs only another pair.
  for (auto [key, out] : {std::pair{"timesAnswered", &q.timesAnswered}, std::pair{"correctAnswers", &q.correctAnswers},
                          std::pair{"incorrectAnswers", &q.incorrectAnswers}, std::pair{"timeSpent", &q.timeSpent}}) {
    // The three counts must be 0 or more, while timeSpent may be negative. The std::string makes
    // this a comparison of text; two plain char pointers would compare as addresses.
    auto value = IntegerField(entry, key, res, key == std::string("timeSpent") ? INT64_MIN : 0);
    if (!value) return std::nullopt;
    *out = *value;
  }
  // The contains test has to come first, because reading a missing key through [] on a const json
  // object is undefined.
  if (!entry.contains("itemAccuracy") || !entry["itemAccuracy"].is_number()) {
    ReplyError(res, 400, where + ": \"itemAccuracy\" must be a number");
    return std::nullopt;
  }
  q.itemAccuracy = entry["itemAccuracy"].get<double>();
  // A missing key becomes null, which is no array, so the question is refused. One without wrong
  // answers must send [].
  const json submissions = entry.value("incorrectSubmissions", json());
  if (!submissions.is_array()) {
    ReplyError(res, 400, where + ": \"incorrectSubmissions\" must be an array of arrays of texts");
    return std::nullopt;
  }
  for (const json& one : submissions) {
    if (!TextList(one, where + ": each of \"incorrectSubmissions\"", res)) return std::nullopt;
  }
  q.incorrectSubmissionsJson = submissions.dump();
  return q;
}

// Reads and checks the whole body before the single call to storage, so a refused request leaves
// the attempt open and the client can send it again.
void Close(GameServices& game, const UserRecord& user, const Request& req, Response& res) {
  std::optional<json> body = JsonObjectBody(req, res);
  if (!body) return;
  AttemptClosing closing;
  auto time = IntegerField(*body, "time", res);
  if (!time) return;
  if (!body->contains("accuracy") || !(*body)["accuracy"].is_number()) {
    ReplyError(res, 400, "\"accuracy\" must be a number");
    return;
  }
  auto count = IntegerField(*body, "countOfQuestions", res, 0);
  if (!count) return;
  // A missing list becomes null and is refused here. The [] lookup further down therefore finds
  // the key and never adds an empty one.
  if (!TextList(body->value("hardestItems", json()), "\"hardestItems\"", res)) return;
  const json questions = body->value("questionsAsked", json());
  // The size is tested before any question is read: 1000 pass, 1001 are refused, and an empty
  // array is accepted.
  if (!questions.is_array() || questions.size() > kMaxQuestions) {
    ReplyError(res, 400, "\"questionsAsked\" must be an array of at most 1000 questions");
    return;
  }
  for (size_t i = 0; i < questions.size(); ++i) {
    std::optional<QuestionStats> q = ReadQuestion(questions[i], i, res);
    // ReadQuestion has already written the reply, which names the first bad question; those after
    // it are not looked at.
    if (!q) return;
    closing.questions.push_back(std::move(*q));
  }
  closing.timeMs = *time;
  closing.accuracy = (*body)["accuracy"].get<double>();
  closing.countOfQuestions = *count;
  closing.hardestItemsJson = (*body)["hardestItems"].dump();
  closing.closedAt = game.accounts.Now();
  // matches[1] is the id from the path. Storage gets it together with the user's id and tells the
  // three outcomes apart, so a second close answers 409.
  switch (game.storage.CloseAttempt(req.matches[1], user.id, closing)) {
    case CloseAttemptResult::kDone: ReplyJson(res, 200, {{"_id", req.matches[1]}}); return;
    // Another player's attempt answers as one that does not exist.
    case CloseAttemptResult::kNotFound: ReplyError(res, 404, "no such stage attempt"); return;
    case CloseAttemptResult::kAlreadyClosed: ReplyError(res, 409, "this stage attempt is already closed"); return;
  }
}

}  // namespace

// Both handlers take a UserRecord, which SignedInRoute supplies, so neither of them looks at a
// token.
void RegisterAttemptRoutes(Router& router, GameServices& game) {
  router.Post("/stageAttempt", SignedInRoute(game, Open));
  router.Put("/stageAttempt/{stageAttemptID}", SignedInRoute(game, Close));
}

}  // namespace server
