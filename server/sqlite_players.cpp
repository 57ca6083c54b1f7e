// SqliteStorage: per-player progress, Marbles, items and world mastery.
#include <map>

#include "server/sqlite_statement.h"
#include "server/sqlite_storage.h"

namespace server {

using sqlite::Statement;
using sqlite::Transaction;

std::vector<LevelProgress> SqliteStorage::ProgressOf(const std::string& userId) {
  ReaderLock reader = AnyReader();
  Statement statement(reader.cache(), "SELECT level_id, mastered, stars FROM level_progress WHERE user_id = ?1 ORDER BY level_id");
  statement.Bind(1, userId);
  std::vector<LevelProgress> progress;
  while (statement.Step()) progress.push_back({statement.Int64(0), statement.Int(1) != 0, statement.Int64(2)});
  return progress;
}

// Progress only ever rises. A stored level with mastered 1 and 2 stars, merged with mastered 0 and
// 3 stars, becomes mastered 1 and 3 stars. The order of the list and repeated levels therefore do
// not change the outcome.
void SqliteStorage::MergeProgress(const std::string& userId, const std::vector<LevelProgress>& progress) {
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  Statement upsert(cache_,
                   "INSERT INTO level_progress (user_id, level_id, mastered, stars) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT (user_id, level_id) DO UPDATE SET "
                   "mastered = MAX(mastered, excluded.mastered), stars = MAX(stars, excluded.stars)");
  for (const LevelProgress& level : progress) {
    upsert.Reset();
    upsert.Bind(1, userId).Bind(2, level.levelId).Bind(3, level.mastered).Bind(4, level.stars);
    upsert.Run();
  }
  transaction.Commit();
}

// Writes just the fields that were given, both or neither. A user id that matches no row changes
// nothing and is not reported.
void SqliteStorage::ChangeProfile(const std::string& userId, const ProfileChange& change) {
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  if (change.startingWorld) {
    Statement update(cache_, "UPDATE users SET starting_world = ?2 WHERE id = ?1");
    update.Bind(1, userId).Bind(2, *change.startingWorld);
    update.Run();
  }
  // Tests whether a value was given, not what it is, so a given false is still written.
  if (change.placementComplete) {
    Statement update(cache_, "UPDATE users SET placement_complete = ?2 WHERE id = ?1");
    update.Bind(1, userId).Bind(2, *change.placementComplete);
    update.Run();
  }
  transaction.Commit();
}

// A positive amount raises both the balance and the earned total; a negative one lowers only the
// balance. With 30 available, -30 leaves 0, while -40 would give -10, so no row matches and
// nothing changes. The result is nullopt for that case and for an unknown user alike.
std::optional<int64_t> SqliteStorage::AddMarbles(const std::string& userId, int64_t amount) {
  std::lock_guard lock(mutex_);
  // One statement: the balance check and the change cannot be split by
  // another writer.
  Statement update(cache_,
                   "UPDATE users SET marbles_available = marbles_available + ?2, "
                   "marbles_earned = marbles_earned + MAX(?2, 0) "
                   "WHERE id = ?1 AND marbles_available + ?2 >= 0 RETURNING marbles_available");
  update.Bind(1, userId).Bind(2, amount);
  if (!update.Step()) return std::nullopt;
  // Read before Run, since the next step leaves the row. Running to the end completes the
  // statement and its commit, so that a failure there throws instead of being lost in the
  // destructor's reset.
  int64_t balance = update.Int64(0);
  update.Run();
  return balance;
}

namespace {

std::vector<OwnedItem> ReadItems(sqlite::StatementCache& cache, const std::string& userId) {
  Statement statement(cache, "SELECT item_id, quantity FROM player_items WHERE user_id = ?1 ORDER BY item_id");
  statement.Bind(1, userId);
  std::vector<OwnedItem> items;
  while (statement.Step()) items.push_back({statement.Text(0), statement.Int64(1)});
  return items;
}

}  // namespace

// For callers that already hold mutex_. It reads on the writing connection, so Purchase sees the
// items as they stand inside its own transaction.
std::vector<OwnedItem> SqliteStorage::ItemsOfLocked(const std::string& userId) { return ReadItems(cache_, userId); }

std::vector<OwnedItem> SqliteStorage::ItemsOf(const std::string& userId) {
  ReaderLock reader = AnyReader();
  return ReadItems(reader.cache(), userId);
}

// Reads the balance and items, lets check decide, then pays and adds the item, all in one
// transaction. The check runs with the mutex and the write lock held, so other writers wait until
// it returns.
PurchaseResult SqliteStorage::Purchase(const std::string& userId, const std::string& itemId,
                                       const PurchaseCheck& check) {
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  Statement balanceRow(cache_, "SELECT marbles_available FROM users WHERE id = ?1");
  balanceRow.Bind(1, userId);
  if (!balanceRow.Step()) return {false, "no such player", 0};
  const int64_t balance = balanceRow.Int64(0);
  PurchaseDecision decision = check(balance, ItemsOfLocked(userId));
  if (!decision.allowed) return {false, decision.refusal, balance};
  // Holds whatever check allowed. Of 50 Marbles a cost of 50 passes and leaves 0, and 60 is
  // refused. A negative cost is refused too, as subtracting it would raise the balance.
  if (decision.cost < 0 || decision.cost > balance) return {false, "not enough Marbles", balance};
  Statement pay(cache_, "UPDATE users SET marbles_available = marbles_available - ?2 WHERE id = ?1");
  pay.Bind(1, userId).Bind(2, decision.cost);
  pay.Run();
  Statement add(cache_,
                "INSERT INTO player_items (user_id, item_id, quantity) VALUES (?1, ?2, 1) "
                "ON CONFLICT (user_id, item_id) DO UPDATE SET quantity = quantity + 1");
  add.Bind(1, userId).Bind(2, itemId);
  add.Run();
  transaction.Commit();
  // The balance needs no second read: the write lock has been held since it was selected.
  return {true, "", balance - decision.cost};
}

// Takes all the listed items or none. Repeats are counted first, so a, a, b asks for two of a and
// one of b in a single step each. An empty list succeeds.
UseItemsResult SqliteStorage::UseItems(const std::string& userId, const std::vector<std::string>& itemIds) {
  std::map<std::string, int64_t> wanted;
  for (const std::string& id : itemIds) ++wanted[id];
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  // An exact match deletes the row, so no row is left at quantity 0; the update below needs
  // strictly more than the count. Holding 3, a count of 3 deletes the row, 2 leaves 1, and 4
  // matches neither.
  Statement takeAll(cache_, "DELETE FROM player_items WHERE user_id = ?1 AND item_id = ?2 AND quantity = ?3");
  Statement takeSome(cache_,
                     "UPDATE player_items SET quantity = quantity - ?3 "
                     "WHERE user_id = ?1 AND item_id = ?2 AND quantity > ?3");
  for (const auto& [id, count] : wanted) {
    takeAll.Reset();
    takeAll.Bind(1, userId).Bind(2, id).Bind(3, count);
    takeAll.Run();
    // sqlite3_changes reports the latest completed write on this connection, so it must be read
    // before anything else is run there.
    if (sqlite3_changes(db_) == 1) continue;
    takeSome.Reset();
    takeSome.Bind(1, userId).Bind(2, id).Bind(3, count);
    takeSome.Run();
    if (sqlite3_changes(db_) != 1) return UseItemsResult::kNotHeld;  // rolls back what was taken before
  }
  transaction.Commit();
  return UseItemsResult::kDone;
}

// The first record for a user and world stays: a later call changes neither the book name nor the
// time.
void SqliteStorage::RecordWorldMastery(const std::string& userId, int world, const std::string& bookName, int64_t at) {
  std::lock_guard lock(mutex_);
  Statement upsert(cache_,
                   "INSERT INTO world_mastery (user_id, world, book_name, at) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT (user_id, world) DO NOTHING");
  upsert.Bind(1, userId).Bind(2, world).Bind(3, bookName).Bind(4, at);
  upsert.Run();
}

}  // namespace server
