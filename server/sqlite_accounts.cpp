// SqliteStorage: accounts, sessions and groups.
#include "server/sqlite_statement.h"
#include "server/sqlite_storage.h"

namespace server {
namespace {

using sqlite::Statement;

constexpr const char* kUserColumns =
    "id, username, password_hash, user_type, first_name, last_name, email, avatar, grade, "
    "marbles_available, marbles_earned, placement_complete, starting_world, created_at";

UserRecord ReadUser(const Statement& row) {
  UserRecord user;
  user.id = row.Text(0);
  user.username = row.Text(1);
  user.passwordHash = row.Text(2);
  user.userType = row.Text(3);
  user.firstName = row.Text(4);
  user.lastName = row.Text(5);
  user.email = row.Text(6);
  user.avatar = row.Text(7);
  user.grade = row.Text(8);
  user.marblesAvailable = row.Int64(9);
  user.marblesEarned = row.Int64(10);
  user.placementComplete = row.Int(11) != 0;
  user.startingWorld = row.Int(12);
  user.createdAt = row.Int64(13);
  return user;
}

std::optional<UserRecord> OneUser(sqlite::StatementCache& cache, const std::string& where, const std::string& value) {
  const std::string sql = std::string("SELECT ") + kUserColumns + " FROM users WHERE " + where + " = ?1";
  Statement statement(cache, sql);
  statement.Bind(1, value);
  if (!statement.Step()) return std::nullopt;
  return ReadUser(statement);
}

}  // namespace

bool SqliteStorage::CreateUser(const UserRecord& user) {
  std::lock_guard lock(mutex_);
  Statement taken(cache_, "SELECT 1 FROM users WHERE username_key = ?1");
  taken.Bind(1, UsernameKey(user.username));
  if (taken.Step()) return false;
  Statement insert(cache_,
                   "INSERT INTO users (id, username, username_key, password_hash, user_type, first_name, "
                   "last_name, email, avatar, grade, marbles_available, marbles_earned, placement_complete, "
                   "starting_world, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                   "?14, ?15)");
  insert.Bind(1, user.id).Bind(2, user.username).Bind(3, UsernameKey(user.username)).Bind(4, user.passwordHash);
  insert.Bind(5, user.userType).Bind(6, user.firstName).Bind(7, user.lastName).Bind(8, user.email);
  insert.Bind(9, user.avatar).Bind(10, user.grade).Bind(11, user.marblesAvailable).Bind(12, user.marblesEarned);
  insert.Bind(13, user.placementComplete).Bind(14, user.startingWorld).Bind(15, user.createdAt);
  insert.Run();
  return true;
}

std::optional<UserRecord> SqliteStorage::FindUser(const std::string& id) {
  ReaderLock reader = AnyReader();
  return OneUser(reader.cache(), "id", id);
}

std::optional<UserRecord> SqliteStorage::FindUserByUsername(const std::string& username) {
  ReaderLock reader = AnyReader();
  return OneUser(reader.cache(), "username_key", UsernameKey(username));
}

void SqliteStorage::CreateSession(const std::string& tokenDigest, const std::string& userId, int64_t createdAt,
                                  int64_t expiresAt) {
  std::lock_guard lock(mutex_);
  Statement insert(cache_, "INSERT INTO sessions (token_digest, user_id, created_at, expires_at) VALUES (?1, ?2, ?3, ?4)");
  insert.Bind(1, tokenDigest).Bind(2, userId).Bind(3, createdAt).Bind(4, expiresAt);
  insert.Run();
}

std::optional<SessionRecord> SqliteStorage::FindSession(const std::string& tokenDigest) {
  ReaderLock reader = AnyReader();
  Statement statement(reader.cache(), "SELECT user_id, expires_at FROM sessions WHERE token_digest = ?1");
  statement.Bind(1, tokenDigest);
  if (!statement.Step()) return std::nullopt;
  return SessionRecord{statement.Text(0), statement.Int64(1)};
}

void SqliteStorage::DeleteExpiredSessions(int64_t now) {
  std::lock_guard lock(mutex_);
  Statement statement(cache_, "DELETE FROM sessions WHERE expires_at <= ?1");
  statement.Bind(1, now);
  statement.Run();
}

bool SqliteStorage::CreateGroup(const GroupRecord& group) {
  std::lock_guard lock(mutex_);
  if (!group.code.empty()) {
    Statement taken(cache_, "SELECT 1 FROM groups WHERE code = ?1");
    taken.Bind(1, group.code);
    if (taken.Step()) return false;
  }
  Statement insert(cache_,
                   "INSERT INTO groups (id, owner_id, name, code, avatar, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  insert.Bind(1, group.id).Bind(2, group.ownerId).Bind(3, group.name).Bind(4, group.code);
  insert.Bind(5, group.avatar).Bind(6, group.createdAt);
  insert.Run();
  return true;
}

void SqliteStorage::AddGroupMember(const std::string& groupId, const std::string& userId) {
  std::lock_guard lock(mutex_);
  Statement insert(cache_,
                   "INSERT OR IGNORE INTO group_members (group_id, user_id, position) "
                   "SELECT ?1, ?2, COALESCE(MAX(position) + 1, 0) FROM group_members WHERE group_id = ?1");
  insert.Bind(1, groupId).Bind(2, userId);
  insert.Run();
}

std::optional<GroupRecord> SqliteStorage::FindGroupByCode(const std::string& code) {
  if (code.empty()) return std::nullopt;
  ReaderLock reader = AnyReader();
  Statement statement(reader.cache(), "SELECT id, owner_id, name, code, avatar, created_at FROM groups WHERE code = ?1");
  statement.Bind(1, code);
  if (!statement.Step()) return std::nullopt;
  return GroupRecord{statement.Text(0), statement.Text(1), statement.Text(2),
                     statement.Text(3), statement.Text(4), statement.Int64(5)};
}

std::vector<UserRecord> SqliteStorage::MembersOf(const std::string& groupId) {
  ReaderLock reader = AnyReader();
  Statement statement(reader.cache(),
                      "SELECT u.id, u.username, u.password_hash, u.user_type, u.first_name, u.last_name, u.email, "
                      "u.avatar, u.grade, u.marbles_available, u.marbles_earned, u.placement_complete, "
                      "u.starting_world, u.created_at FROM group_members m JOIN users u ON u.id = m.user_id "
                      "WHERE m.group_id = ?1 ORDER BY m.position");
  statement.Bind(1, groupId);
  std::vector<UserRecord> members;
  while (statement.Step()) members.push_back(ReadUser(statement));
  return members;
}

}  // namespace server
