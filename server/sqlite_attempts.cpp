// SqliteStorage: stage attempts and their per-question statistics.
#include "server/sqlite_statement.h"
#include "server/sqlite_storage.h"

namespace server {

using sqlite::Statement;
using sqlite::Transaction;

// One insert that commits by itself, so it needs no Transaction. It leaves out closed_at and the
// result columns: CloseAttempt and FindAttempt both read a NULL closed_at as an attempt that is
// still open.
void SqliteStorage::OpenAttempt(const std::string& attemptId, const std::string& userId,
                                const AttemptOpening& opening) {
  std::lock_guard lock(mutex_);
  Statement insert(cache_,
                   "INSERT INTO stage_attempts (id, user_id, level, version, game_type, answer_type, option_type, "
                   "is_placement_test, opening_json, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  insert.Bind(1, attemptId).Bind(2, userId).Bind(3, opening.level).Bind(4, opening.version);
  insert.Bind(5, opening.gameType).Bind(6, opening.answerType).Bind(7, opening.optionType);
  insert.Bind(8, opening.isPlacementTest).Bind(9, opening.bodyJson).Bind(10, opening.createdAt);
  insert.Run();
}

// Checks and closes in one write transaction, so an attempt is closed at most once and its totals
// never appear without the question rows. Both early returns leave the transaction uncommitted.
CloseAttemptResult SqliteStorage::CloseAttempt(const std::string& attemptId, const std::string& userId,
                                               const AttemptClosing& closing) {
  std::lock_guard lock(mutex_);
  // BEGIN IMMEDIATE takes the database's write lock before the SELECT, so no other connection can
  // close the attempt between the check and the UPDATE. Declared after the lock and before the
  // statements: on every exit the statements are reset first, then any rollback runs, and the
  // mutex is released last.
  Transaction transaction(db_);
  Statement find(cache_, "SELECT closed_at FROM stage_attempts WHERE id = ?1 AND user_id = ?2");
  find.Bind(1, attemptId).Bind(2, userId);
  // The user id is part of the match, so an attempt of another user gives the same answer as an id
  // that does not exist.
  if (!find.Step()) return CloseAttemptResult::kNotFound;
  if (!find.IsNull(0)) return CloseAttemptResult::kAlreadyClosed;
  Statement update(cache_,
                   "UPDATE stage_attempts SET closed_at = ?3, time_ms = ?4, accuracy = ?5, count_of_questions = ?6, "
                   "hardest_items_json = ?7 WHERE id = ?1 AND user_id = ?2");
  update.Bind(1, attemptId).Bind(2, userId).Bind(3, closing.closedAt).Bind(4, closing.timeMs);
  update.Bind(5, closing.accuracy).Bind(6, closing.countOfQuestions).Bind(7, closing.hardestItemsJson);
  update.Run();
  Statement question(cache_,
                     "INSERT INTO attempt_questions (attempt_id, position, item, times_answered, correct_answers, "
                     "incorrect_answers, item_accuracy, time_spent, incorrect_submissions_json) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  // The index becomes the position column, which FindAttempt sorts by to restore the order: three
  // questions are stored at 0, 1 and 2.
  for (size_t i = 0; i < closing.questions.size(); ++i) {
    const QuestionStats& q = closing.questions[i];
    // SQLite refuses new bindings on a statement that has been stepped and not reset, and Bind
    // would then throw.
    question.Reset();
    question.Bind(1, attemptId).Bind(2, static_cast<int64_t>(i)).Bind(3, q.item).Bind(4, q.timesAnswered);
    question.Bind(5, q.correctAnswers).Bind(6, q.incorrectAnswers).Bind(7, q.itemAccuracy).Bind(8, q.timeSpent);
    question.Bind(9, q.incorrectSubmissionsJson);
    question.Run();
  }
  transaction.Commit();
  return CloseAttemptResult::kDone;
}

// Returns nullopt when no row has both the id and the user. The find statement stays on its row
// until the method returns, which keeps the reader's snapshot open, so the question rows come from
// the same state of the database as the attempt.
std::optional<AttemptRecord> SqliteStorage::FindAttempt(const std::string& attemptId, const std::string& userId) {
  ReaderLock reader = AnyReader();
  Statement find(reader.cache(),
                 "SELECT level, version, game_type, answer_type, option_type, is_placement_test, opening_json, "
                 "created_at, closed_at, time_ms, accuracy, count_of_questions, hardest_items_json "
                 "FROM stage_attempts WHERE id = ?1 AND user_id = ?2");
  find.Bind(1, attemptId).Bind(2, userId);
  if (!find.Step()) return std::nullopt;
  AttemptRecord record;
  record.id = attemptId;
  record.userId = userId;
  // Filled by position: the select list, the column numbers and the field order of the opening
  // have to change together.
  record.opening = {find.Int64(0), find.Int64(1), find.Text(2), find.Text(3), find.Text(4),
                    find.Int(5) != 0,  find.Text(6),  find.Int64(7)};
  // An open attempt leaves record.closing empty, and its remaining result columns are not read.
  if (!find.IsNull(8)) {
    AttemptClosing closing;
    closing.closedAt = find.Int64(8);
    closing.timeMs = find.Int64(9);
    closing.accuracy = find.Double(10);
    closing.countOfQuestions = find.Int64(11);
    closing.hardestItemsJson = find.Text(12);
    Statement questions(reader.cache(),
                        "SELECT item, times_answered, correct_answers, incorrect_answers, item_accuracy, time_spent, "
                        "incorrect_submissions_json FROM attempt_questions WHERE attempt_id = ?1 ORDER BY position");
    questions.Bind(1, attemptId);
    while (questions.Step()) {
      closing.questions.push_back({questions.Text(0), questions.Int64(1), questions.Int64(2), questions.Int64(3),
                                   questions.Double(4), questions.Int64(5), questions.Text(6)});
    }
    record.closing = std::move(closing);
  }
  return record;
}

}  // namespace server
