#pragma once
// Reads the reference service's database from outside, for tests that check
// what reached the service's store.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Rows of one query on a database file, read with its own read-only
// connection; each row is its columns as text ("NULL" for null). No rows
// when the file cannot be opened or the query does not prepare.
std::vector<std::vector<std::string>> QueryStore(const std::filesystem::path& database, const std::string& sql);

// The same for a service on PostgreSQL: url is its postgresql:// address.
// No rows when the server cannot be reached or the query fails.
std::vector<std::vector<std::string>> QueryPostgres(const std::string& url, const std::string& sql);

}  // namespace testsupport
