/*
 * Keeps the column list of a user query next to the function that reads such a row, because
 * ReadUser goes by position and the two must change together.
 */
#pragma once
// The users table's columns as PgStorage reads them.
#include "server/pg_connection.h"
#include "server/records.h"

namespace server::pg {

using Param = pg::Param;

// A query using this list must give the users table the alias u.
constexpr const char* kUserColumns =
    "u.id, u.username, u.password_hash, u.user_type, u.first_name, u.last_name, u.email, u.avatar, u.grade, "
    "u.marbles_available, u.marbles_earned, u.placement_complete, u.starting_world, u.created_at, u.created_by, "
    "u.receive_promotions, u.promo_code";

// Reads columns 0 to 16 in that order; the row must exist, so callers check Rows() first.
inline UserRecord ReadUser(const Result& r, int row) {
  UserRecord user;
  user.id = r.Text(row, 0);
  user.username = r.Text(row, 1);
  user.passwordHash = r.Text(row, 2);
  user.userType = r.Text(row, 3);
  user.firstName = r.Text(row, 4);
  user.lastName = r.Text(row, 5);
  user.email = r.Text(row, 6);
  user.avatar = r.Text(row, 7);
  user.grade = r.Text(row, 8);
  user.marblesAvailable = r.Int64(row, 9);
  user.marblesEarned = r.Int64(row, 10);
  user.placementComplete = r.Int64(row, 11) != 0;
  user.startingWorld = static_cast<int>(r.Int64(row, 12));
  user.createdAt = r.Int64(row, 13);
  user.createdBy = r.Text(row, 14);
  user.receivePromotions = r.Int64(row, 15) != 0;
  user.promoCode = r.Text(row, 16);
  return user;
}

}  // namespace server::pg

namespace server {
using pg::Param;
}
