// SqliteStorage: groups (school classes and home accounts' children) and
// their members.
#include "server/sqlite_statement.h"
#include "server/sqlite_storage.h"
#include "server/sqlite_users.h"

namespace server {

using sqlite::Statement;
using sqlite::Transaction;

namespace {

// ReadGroup reads these by position, so a new column goes at the end or both change. The g. prefix
// matches the alias in Groups and keeps the names unambiguous when group_members is joined.
constexpr const char* kGroupColumns = "g.id, g.owner_id, g.name, g.code, g.avatar, g.created_at, g.active, g.grade_list_json";

// The statement must be standing on a row, after a Step that returned true. A NULL text column
// comes out as an empty string.
GroupRecord ReadGroup(const Statement& row) {
  GroupRecord group;
  group.id = row.Text(0);
  group.ownerId = row.Text(1);
  group.name = row.Text(2);
  group.code = row.Text(3);
  group.avatar = row.Text(4);
  group.createdAt = row.Int64(5);
  group.active = row.Int(6) != 0;
  group.gradeListJson = row.Text(7);
  return group;
}

// The where text is pasted into the SQL as it stands, so it must be fixed text from this code with
// ?1 as its one parameter; the caller's value is only ever bound. It follows the table name
// directly and may therefore start with a JOIN, as in GroupsWithMember. Groups created at the same
// time are ordered by rowid, which keeps the result stable.
std::vector<GroupRecord> Groups(sqlite::StatementCache& cache, const std::string& where, const std::string& value) {
  const std::string sql = std::string("SELECT ") + kGroupColumns + " FROM groups g " + where + " ORDER BY g.created_at, g.rowid";
  Statement statement(cache, sql);
  statement.Bind(1, value);
  std::vector<GroupRecord> groups;
  while (statement.Step()) groups.push_back(ReadGroup(statement));
  return groups;
}

}  // namespace

// Returns false only when a non-empty code is already in use; other failures throw StorageError.
// The mutex is held from the check to the insert, so two calls on this object cannot both find the
// same code free.
bool SqliteStorage::CreateGroup(const GroupRecord& group) {
  std::lock_guard lock(mutex_);
  // Groups without a code store an empty string and may be many, so they are not checked against
  // each other.
  if (!group.code.empty()) {
    Statement taken(cache_, "SELECT 1 FROM groups WHERE code = ?1");
    taken.Bind(1, group.code);
    if (taken.Step()) return false;
  }
  Statement insert(cache_,
                   "INSERT INTO groups (id, owner_id, name, code, avatar, created_at, active, grade_list_json) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  insert.Bind(1, group.id).Bind(2, group.ownerId).Bind(3, group.name).Bind(4, group.code);
  insert.Bind(5, group.avatar).Bind(6, group.createdAt).Bind(7, group.active).Bind(8, group.gradeListJson);
  insert.Run();
  return true;
}

void SqliteStorage::AddGroupMember(const std::string& groupId, const std::string& userId) {
  std::lock_guard lock(mutex_);
  // The new member goes after the highest position: 0, 1 and 4 give 5. In an empty group MAX is
  // NULL and COALESCE gives 0; the aggregate still yields one row there, so the insert takes
  // place.
  Statement insert(cache_,
                   "INSERT OR IGNORE INTO group_members (group_id, user_id, position) "
                   "SELECT ?1, ?2, COALESCE(MAX(position) + 1, 0) FROM group_members WHERE group_id = ?1");
  insert.Bind(1, groupId).Bind(2, userId);
  insert.Run();
}

std::optional<GroupRecord> SqliteStorage::FindGroupByCode(const std::string& code) {
  // Without this an empty code would match the groups that were stored without one.
  if (code.empty()) return std::nullopt;
  ReaderLock reader = AnyReader();
  auto groups = Groups(reader.cache(), "WHERE g.code = ?1", code);
  if (groups.empty()) return std::nullopt;
  return groups.front();
}

std::optional<GroupRecord> SqliteStorage::FindGroup(const std::string& id) {
  ReaderLock reader = AnyReader();
  auto groups = Groups(reader.cache(), "WHERE g.id = ?1", id);
  if (groups.empty()) return std::nullopt;
  return groups.front();
}

std::vector<GroupRecord> SqliteStorage::GroupsOwnedBy(const std::string& ownerId) {
  ReaderLock reader = AnyReader();
  return Groups(reader.cache(), "WHERE g.owner_id = ?1", ownerId);
}

std::vector<GroupRecord> SqliteStorage::GroupsWithMember(const std::string& userId) {
  ReaderLock reader = AnyReader();
  return Groups(reader.cache(), "JOIN group_members m ON m.group_id = g.id WHERE m.user_id = ?1", userId);
}

std::vector<UserRecord> SqliteStorage::MembersOf(const std::string& groupId) {
  ReaderLock reader = AnyReader();
  const std::string sql = std::string("SELECT ") + sqlite::kUserColumns +
                          " FROM group_members m JOIN users u ON u.id = m.user_id WHERE m.group_id = ?1 "
                          "ORDER BY m.position";
  Statement statement(reader.cache(), sql);
  statement.Bind(1, groupId);
  std::vector<UserRecord> members;
  while (statement.Step()) members.push_back(sqlite::ReadUser(statement));
  return members;
}

// Replaces the group's whole member list in one transaction, so readers see the old roster or the
// new one and never the emptied group in between. New users go in first, because the hashes and
// the member ids may refer to them.
bool SqliteStorage::SetRoster(const std::string& groupId, const std::vector<UserRecord>& newUsers,
                              const std::vector<std::string>& memberIds,
                              const std::vector<std::pair<std::string, std::string>>& newHashes) {
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  for (const UserRecord& user : newUsers) {
    // InsertUserLocked runs with mutex_ already held and inside this transaction.
    if (!InsertUserLocked(user)) return false;  // rolls back the users made before
  }
  Statement code(cache_, "UPDATE users SET password_hash = ?2 WHERE id = ?1");
  // An id that matches no user updates nothing and raises no error.
  for (const auto& [userId, hash] : newHashes) {
    code.Reset();
    code.Bind(1, userId).Bind(2, hash);
    code.Run();
  }
  Statement clear(cache_, "DELETE FROM group_members WHERE group_id = ?1");
  clear.Bind(1, groupId);
  clear.Run();
  Statement add(cache_, "INSERT OR IGNORE INTO group_members (group_id, user_id, position) VALUES (?1, ?2, ?3)");
  // The position is the index in memberIds, which MembersOf sorts by. Where the table's keys
  // reject a repeated member, the first entry keeps its place: a, b, a, c is stored at 0, 1 and 3.
  for (size_t i = 0; i < memberIds.size(); ++i) {
    add.Reset();
    add.Bind(1, groupId).Bind(2, memberIds[i]).Bind(3, static_cast<int64_t>(i));
    add.Run();
  }
  transaction.Commit();
  return true;
}

}  // namespace server
