// PgStorage: per-player state, stage attempts and groups.
#include <algorithm>
#include <map>

#include "server/pg_rows.h"
#include "server/pg_storage.h"

namespace server {

using pg::Result;
using pg::Transaction;

// A player with no rows gets an empty vector. The mastered column holds a number, so it is tested
// against zero to make the bool.
std::vector<LevelProgress> PgStorage::ProgressOf(const std::string& userId) {
  Lease c = Acquire();
  Result r = c->Exec("SELECT level_id, mastered, stars FROM level_progress WHERE user_id = $1 ORDER BY level_id", {userId});
  std::vector<LevelProgress> progress;
  for (int i = 0; i < r.Rows(); ++i) progress.push_back({r.Int64(i, 0), r.Int64(i, 1) != 0, r.Int64(i, 2)});
  return progress;
}

// Merging only raises values: stored stars 2 with an incoming 3 become 3, and an incoming 1 after
// that leaves 3. A level once mastered stays mastered even if the incoming entry says otherwise. A
// level listed twice is folded in twice with the same result, and a failure on one level undoes
// the whole merge.
void PgStorage::MergeProgress(const std::string& userId, const std::vector<LevelProgress>& progress) {
  // Rows are written in level order, so two writers for one player lock
  // them in the same order and never deadlock.
  std::vector<LevelProgress> sorted = progress;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.levelId < b.levelId; });
  Lease c = Acquire();
  // The lease is declared before the transaction, so on an early exit the transaction is destroyed
  // first and rolls back while this thread still holds the connection. The other methods with a
  // transaction depend on the same order.
  Transaction transaction(*c);
  // Each row's upsert keeps the best under concurrent writers: the
  // conflicting row is locked and re-read before GREATEST applies.
  for (const LevelProgress& level : sorted) {
    c->Exec("INSERT INTO level_progress (user_id, level_id, mastered, stars) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (user_id, level_id) DO UPDATE SET mastered = GREATEST(level_progress.mastered, "
            "EXCLUDED.mastered), stars = GREATEST(level_progress.stars, EXCLUDED.stars)",
            {userId, level.levelId, level.mastered, level.stars});
  }
  transaction.Commit();
}

// Fields left unset in the change keep their stored values. An unknown player is not reported: the
// updates then match no row and the commit still succeeds.
void PgStorage::ChangeProfile(const std::string& userId, const ProfileChange& change) {
  Lease c = Acquire();
  Transaction transaction(*c);
  if (change.startingWorld) c->Exec("UPDATE users SET starting_world = $2 WHERE id = $1", {userId, *change.startingWorld});
  // The test asks whether a value was given, not whether it is true, so a given false is written
  // as 0.
  if (change.placementComplete) {
    c->Exec("UPDATE users SET placement_complete = $2 WHERE id = $1", {userId, *change.placementComplete});
  }
  transaction.Commit();
}

// The balance test and the change are one statement, so no concurrent change can slip in between.
// With 10 available, an amount of 5 gives 15 and adds 5 to the earned total; an amount of -3 gives
// 7 and leaves the earned total alone, because GREATEST turns it into 0.
std::optional<int64_t> PgStorage::AddMarbles(const std::string& userId, int64_t amount) {
  Lease c = Acquire();
  Result r = c->Exec("UPDATE users SET marbles_available = marbles_available + $2, marbles_earned = marbles_earned + "
                     "GREATEST($2::BIGINT, 0) WHERE id = $1 AND marbles_available + $2 >= 0 RETURNING marbles_available",
                     {userId, amount});
  // No row comes back when the balance would fall below zero, such as 10 with -11, and also when
  // the player does not exist; the caller cannot tell the two apart.
  if (r.Rows() == 0) return std::nullopt;
  return r.Int64(0, 0);
}

namespace {

// Takes the connection instead of acquiring one, so that Purchase can read the items inside its
// own transaction and under its row lock.
std::vector<OwnedItem> Items(pg::Connection& c, const std::string& userId) {
  Result r = c.Exec("SELECT item_id, quantity FROM player_items WHERE user_id = $1 ORDER BY item_id", {userId});
  std::vector<OwnedItem> items;
  for (int i = 0; i < r.Rows(); ++i) items.push_back({r.Text(i, 0), r.Int64(i, 1)});
  return items;
}

}  // namespace

std::vector<OwnedItem> PgStorage::ItemsOf(const std::string& userId) {
  Lease c = Acquire();
  return Items(*c, userId);
}

// Lock the player, let the check decide on the balance and items, then charge and hand over the
// item in one transaction. Each refusal returns before Commit, so nothing is written. With 50
// Marbles and a cost of 20 the result carries 30; a refusal for a known player carries the
// unchanged balance.
PurchaseResult PgStorage::Purchase(const std::string& userId, const std::string& itemId, const PurchaseCheck& check) {
  Lease c = Acquire();
  Transaction transaction(*c);
  // The player's row stays locked until the end: concurrent purchases of
  // one player run one after the other.
  Result row = c->Exec("SELECT marbles_available FROM users WHERE id = $1 FOR UPDATE", {userId});
  if (row.Rows() == 0) return {false, "no such player", 0};
  const int64_t balance = row.Int64(0, 0);
  // The check runs while the row lock and the connection are held, so a slow one delays this
  // player's other purchases, and one that called back into the storage would need a second
  // connection.
  PurchaseDecision decision = check(balance, Items(*c, userId));
  if (!decision.allowed) return {false, decision.refusal, balance};
  // The check's price is tested again here whatever it allowed. A cost of 0 or of exactly the
  // balance passes; a negative cost, which would add Marbles, is refused with the same text.
  if (decision.cost < 0 || decision.cost > balance) return {false, "not enough Marbles", balance};
  c->Exec("UPDATE users SET marbles_available = marbles_available - $2 WHERE id = $1", {userId, decision.cost});
  c->Exec("INSERT INTO player_items (user_id, item_id, quantity) VALUES ($1, $2, 1) ON CONFLICT (user_id, item_id) "
          "DO UPDATE SET quantity = player_items.quantity + 1",
          {userId, itemId});
  transaction.Commit();
  return {true, "", balance - decision.cost};
}

// All items are used or none. Repeated ids are counted first, so a, b, a asks for two of a and one
// of b. An empty list succeeds without touching a row.
UseItemsResult PgStorage::UseItems(const std::string& userId, const std::vector<std::string>& itemIds) {
  std::map<std::string, int64_t> wanted;
  for (const std::string& id : itemIds) ++wanted[id];
  Lease c = Acquire();
  Transaction transaction(*c);
  // The map yields ids in sorted order, so two calls for one player lock shared rows in the same
  // order.
  for (const auto& [id, count] : wanted) {
    // A stack used up entirely is deleted, so no row with quantity 0 is left behind. Wanting 2: a
    // held 2 is deleted here, a held 3 falls through to the update and becomes 1, and a held 1
    // matches neither statement.
    if (c->Exec("DELETE FROM player_items WHERE user_id = $1 AND item_id = $2 AND quantity = $3", {userId, id, count})
            .Changed() == 1) {
      continue;
    }
    if (c->Exec("UPDATE player_items SET quantity = quantity - $3 WHERE user_id = $1 AND item_id = $2 AND quantity > $3",
                {userId, id, count})
            .Changed() != 1) {
      // Leaving without Commit also gives back the items taken in earlier rounds of the loop.
      return UseItemsResult::kNotHeld;
    }
  }
  transaction.Commit();
  return UseItemsResult::kDone;
}

// The first record for a player and world stands: a later call changes neither the book name nor
// the time.
void PgStorage::RecordWorldMastery(const std::string& userId, int world, const std::string& bookName, int64_t at) {
  Lease c = Acquire();
  c->Exec("INSERT INTO world_mastery (user_id, world, book_name, at) VALUES ($1, $2, $3, $4) ON CONFLICT (user_id, "
          "world) DO NOTHING",
          {userId, world, bookName, at});
}

// The row is written without closed_at, which CloseAttempt and FindAttempt read as still open
// while it is null. An id already in use is not absorbed by a conflict clause here.
void PgStorage::OpenAttempt(const std::string& attemptId, const std::string& userId, const AttemptOpening& opening) {
  Lease c = Acquire();
  c->Exec("INSERT INTO stage_attempts (id, user_id, level, version, game_type, answer_type, option_type, "
          "is_placement_test, opening_json, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
          {attemptId, userId, opening.level, opening.version, opening.gameType, opening.answerType, opening.optionType,
           opening.isPlacementTest, opening.bodyJson, opening.createdAt});
}

// An attempt closes once. The row lock makes two simultaneous closes run in turn, and the second
// then finds closed_at set and gets kAlreadyClosed, leaving the first results untouched. An
// attempt of another user is answered as kNotFound, just like an unknown id.
CloseAttemptResult PgStorage::CloseAttempt(const std::string& attemptId, const std::string& userId,
                                           const AttemptClosing& closing) {
  Lease c = Acquire();
  Transaction transaction(*c);
  Result found = c->Exec("SELECT closed_at FROM stage_attempts WHERE id = $1 AND user_id = $2 FOR UPDATE",
                         {attemptId, userId});
  if (found.Rows() == 0) return CloseAttemptResult::kNotFound;
  if (!found.IsNull(0, 0)) return CloseAttemptResult::kAlreadyClosed;
  c->Exec("UPDATE stage_attempts SET closed_at = $3, time_ms = $4, accuracy = $5, count_of_questions = $6, "
          "hardest_items_json = $7 WHERE id = $1 AND user_id = $2",
          {attemptId, userId, closing.closedAt, closing.timeMs, closing.accuracy, closing.countOfQuestions,
           closing.hardestItemsJson});
  // The index is stored as position so that FindAttempt can return the questions in their given
  // order. The cast is needed because a size_t would fit several Param constructors equally well.
  for (size_t i = 0; i < closing.questions.size(); ++i) {
    const QuestionStats& q = closing.questions[i];
    c->Exec("INSERT INTO attempt_questions (attempt_id, position, item, times_answered, correct_answers, "
            "incorrect_answers, item_accuracy, time_spent, incorrect_submissions_json) VALUES ($1, $2, $3, $4, $5, "
            "$6, $7, $8, $9)",
            {attemptId, static_cast<int64_t>(i), q.item, q.timesAnswered, q.correctAnswers, q.incorrectAnswers,
             q.itemAccuracy, q.timeSpent, q.incorrectSubmissionsJson});
  }
  transaction.Commit();
  return CloseAttemptResult::kDone;
}

// The closing part is filled only for a closed attempt. The questions need a second query, but
// CloseAttempt commits them together with closed_at, so once closed_at is seen its questions are
// there too; an attempt closed just after the first query is simply returned as open.
std::optional<AttemptRecord> PgStorage::FindAttempt(const std::string& attemptId, const std::string& userId) {
  Lease c = Acquire();
  Result r = c->Exec("SELECT level, version, game_type, answer_type, option_type, is_placement_test, opening_json, "
                     "created_at, closed_at, time_ms, accuracy, count_of_questions, hardest_items_json "
                     "FROM stage_attempts WHERE id = $1 AND user_id = $2",
                     {attemptId, userId});
  if (r.Rows() == 0) return std::nullopt;
  AttemptRecord record;
  record.id = attemptId;
  record.userId = userId;
  // The indexes follow the order of the SELECT list above, so a column added there must go at the
  // end or shift all later reads.
  record.opening = {r.Int64(0, 0), r.Int64(0, 1), r.Text(0, 2), r.Text(0, 3), r.Text(0, 4),
                    r.Int64(0, 5) != 0, r.Text(0, 6), r.Int64(0, 7)};
  if (!r.IsNull(0, 8)) {
    AttemptClosing closing;
    closing.closedAt = r.Int64(0, 8);
    closing.timeMs = r.Int64(0, 9);
    closing.accuracy = r.Double(0, 10);
    closing.countOfQuestions = r.Int64(0, 11);
    closing.hardestItemsJson = r.Text(0, 12);
    // Filtering by attempt id alone is enough, since the first query has already matched the
    // attempt to the user.
    Result q = c->Exec("SELECT item, times_answered, correct_answers, incorrect_answers, item_accuracy, time_spent, "
                       "incorrect_submissions_json FROM attempt_questions WHERE attempt_id = $1 ORDER BY position",
                       {attemptId});
    for (int i = 0; i < q.Rows(); ++i) {
      closing.questions.push_back({q.Text(i, 0), q.Int64(i, 1), q.Int64(i, 2), q.Int64(i, 3), q.Double(i, 4),
                                   q.Int64(i, 5), q.Text(i, 6)});
    }
    record.closing = std::move(closing);
  }
  return record;
}

namespace {

// Groups reads these by position, 0 to 7, so the list and its reads must change together. The
// prefix g is the alias set in its FROM clause.
constexpr const char* kGroupColumns =
    "g.id, g.owner_id, g.name, g.code, g.avatar, g.created_at, g.active, g.grade_list_json";

// The where text becomes part of the SQL and may also hold a join, so callers pass fixed text; the
// searched value travels separately as $1. Ordering by id after the creation time keeps groups
// made at the same moment in a stable order.
std::vector<GroupRecord> Groups(pg::Connection& c, const std::string& where, const std::string& value) {
  Result r = c.Exec(std::string("SELECT ") + kGroupColumns + " FROM groups g " + where + " ORDER BY g.created_at, g.id",
                    {Param(value)});
  std::vector<GroupRecord> groups;
  for (int i = 0; i < r.Rows(); ++i) {
    GroupRecord group;
    group.id = r.Text(i, 0);
    group.ownerId = r.Text(i, 1);
    group.name = r.Text(i, 2);
    group.code = r.Text(i, 3);
    group.avatar = r.Text(i, 4);
    group.createdAt = r.Int64(i, 5);
    group.active = r.Int64(i, 6) != 0;
    group.gradeListJson = r.Text(i, 7);
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace

bool PgStorage::CreateGroup(const GroupRecord& group) {
  Lease c = Acquire();
  // The partial unique index on codes decides between two at once.
  Result r = c->Exec("INSERT INTO groups (id, owner_id, name, code, avatar, created_at, active, grade_list_json) "
                     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT DO NOTHING",
                     {group.id, group.ownerId, group.name, group.code, group.avatar, group.createdAt, group.active,
                      group.gradeListJson});
  // A row skipped by the conflict clause counts as 0 changed, so false means the group clashed
  // with an existing one and was not stored.
  return r.Changed() == 1;
}

// Appends at the end: an empty group gives a MAX of null, which COALESCE turns into position 0,
// and a highest position of 4 gives 5. Someone already in the group keeps the old position.
void PgStorage::AddGroupMember(const std::string& groupId, const std::string& userId) {
  Lease c = Acquire();
  c->Exec("INSERT INTO group_members (group_id, user_id, position) SELECT $1, $2, COALESCE(MAX(position) + 1, 0) "
          "FROM group_members WHERE group_id = $1 ON CONFLICT DO NOTHING",
          {groupId, userId});
}

std::optional<GroupRecord> PgStorage::FindGroupByCode(const std::string& code) {
  // Answered before a connection is taken, so an empty code finds no group whatever the table
  // holds.
  if (code.empty()) return std::nullopt;
  Lease c = Acquire();
  auto groups = Groups(*c, "WHERE g.code = $1", code);
  if (groups.empty()) return std::nullopt;
  return groups.front();
}

std::optional<GroupRecord> PgStorage::FindGroup(const std::string& id) {
  Lease c = Acquire();
  auto groups = Groups(*c, "WHERE g.id = $1", id);
  if (groups.empty()) return std::nullopt;
  return groups.front();
}

std::vector<GroupRecord> PgStorage::GroupsOwnedBy(const std::string& ownerId) {
  Lease c = Acquire();
  return Groups(*c, "WHERE g.owner_id = $1", ownerId);
}

// The join picks groups through the membership table, so an owner sees a group here only when also
// listed as a member.
std::vector<GroupRecord> PgStorage::GroupsWithMember(const std::string& userId) {
  Lease c = Acquire();
  return Groups(*c, "JOIN group_members m ON m.group_id = g.id WHERE m.user_id = $1", userId);
}

// The order is that of the stored positions, set by SetRoster or AddGroupMember. The users table
// must carry the alias u, which kUserColumns expects.
std::vector<UserRecord> PgStorage::MembersOf(const std::string& groupId) {
  Lease c = Acquire();
  Result r = c->Exec(std::string("SELECT ") + pg::kUserColumns +
                         " FROM group_members m JOIN users u ON u.id = m.user_id WHERE m.group_id = $1 ORDER BY "
                         "m.position",
                     {Param(groupId)});
  std::vector<UserRecord> members;
  for (int i = 0; i < r.Rows(); ++i) members.push_back(pg::ReadUser(r, i));
  return members;
}

// Replaces the whole roster in one transaction: anyone missing from memberIds leaves the group,
// though the account remains. New users go in first so that memberIds may name them. Hashes are
// set without ending sessions or card keys, unlike SetPasswordHash.
bool PgStorage::SetRoster(const std::string& groupId, const std::vector<UserRecord>& newUsers,
                          const std::vector<std::string>& memberIds,
                          const std::vector<std::pair<std::string, std::string>>& newHashes) {
  Lease c = Acquire();
  Transaction transaction(*c);
  for (const UserRecord& user : newUsers) {
    // One taken username abandons everything, including users already inserted by this call.
    if (!InsertUser(*c, user)) return false;
  }
  for (const auto& [userId, hash] : newHashes) {
    c->Exec("UPDATE users SET password_hash = $2 WHERE id = $1", {userId, hash});
  }
  c->Exec("DELETE FROM group_members WHERE group_id = $1", {groupId});
  for (size_t i = 0; i < memberIds.size(); ++i) {
    // A skipped conflicting row leaves a gap in the positions, which does no harm because
    // MembersOf only sorts by them.
    c->Exec("INSERT INTO group_members (group_id, user_id, position) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
            {groupId, memberIds[i], static_cast<int64_t>(i)});
  }
  transaction.Commit();
  return true;
}

}  // namespace server
