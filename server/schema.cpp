/*
 * Holds the migrations in a constant array with static storage, so the returned span stays valid
 * throughout the run.
 */
#include "server/schema.h"

namespace server {
namespace {

constexpr Migration kMigrations[] = {
    {1, "service settings",
     "CREATE TABLE service_settings ("
     "  key TEXT PRIMARY KEY NOT NULL,"
     "  value TEXT NOT NULL"
     ");"},
};

}  // namespace

std::span<const Migration> SchemaMigrations() { return kMigrations; }

}  // namespace server
