#pragma once
// The database schema as an ordered list of migrations. A database records
// the last version applied (SQLite's user_version); opening it applies the
// missing ones in order, each in its own transaction. Append new steps at
// the end; never edit a step that has shipped.
#include <span>
#include <string_view>

namespace server {

struct Migration {
  int version;               // 1, 2, 3, ... without gaps
  std::string_view summary;  // for error messages
  std::string_view sql;      // one or more statements
};

std::span<const Migration> SchemaMigrations();

}  // namespace server
