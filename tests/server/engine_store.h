#pragma once
// A store on either engine for tests that run on both: "sqlite" (a file in
// the given folder) or "postgresql" (a new database in the test program's
// throw-away cluster). Opening the same place twice gives two stores on one
// database, as two instances of the service have.
#include <memory>
#include <string>

#include "server/pg_storage.h"
#include "server/sqlite_storage.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/temp_dir.h"

namespace servertest {

struct StorePlace {
  std::string engine;
  std::string where;      // the SQLite file or the postgresql:// address
  std::string skipReason; // PostgreSQL not installed
};

inline StorePlace NewStorePlace(const std::string& engine, const testsupport::TempDir& dir) {
  if (engine == "sqlite") return {engine, (dir / "marblemoor.db").string(), ""};
  std::string whyNot;
  testsupport::PgCluster* cluster = testsupport::PgCluster::Shared(&whyNot);
  if (!cluster) return {engine, "", whyNot};
  return {engine, cluster->NewDatabase(), ""};
}

inline std::unique_ptr<server::Storage> OpenStore(const StorePlace& place, std::string& error) {
  if (place.engine == "sqlite") return server::SqliteStorage::Open(place.where, error);
  return server::PgStorage::Open(place.where, error, 4);
}

}  // namespace servertest
