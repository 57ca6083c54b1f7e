#pragma once
// Reads the demo sign-in sheet that marblemoor-service prints on stdout
// with --demo, for tests that sign in as the demo accounts.
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct DemoAccount {
  std::string role;      // "teacher", "parent", "child", "student"
  std::string username;
  std::string secret;    // password or picture code
};

struct DemoSheet {
  std::vector<DemoAccount> accounts;
  std::string classCode;

  // The first account of a role, or the n-th (from 0).
  std::optional<DemoAccount> Find(const std::string& role, size_t n = 0) const;
};

DemoSheet ParseDemoSheet(const std::string& text);

}  // namespace testsupport
