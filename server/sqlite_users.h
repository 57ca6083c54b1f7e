#pragma once
// The users table's columns as SqliteStorage reads them.
#include "server/records.h"
#include "server/sqlite_statement.h"

namespace server::sqlite {

// Selected as "u.<column>", in this order.
constexpr const char* kUserColumns =
    "u.id, u.username, u.password_hash, u.user_type, u.first_name, u.last_name, u.email, u.avatar, u.grade, "
    "u.marbles_available, u.marbles_earned, u.placement_complete, u.starting_world, u.created_at, u.created_by, "
    "u.receive_promotions, u.promo_code";

// A user from a row whose columns `first`... are kUserColumns.
UserRecord ReadUser(const Statement& row, int first = 0);

}  // namespace server::sqlite
