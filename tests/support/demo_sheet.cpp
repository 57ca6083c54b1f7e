/*
 * Reads indented lines into accounts (first word role, second username, last word secret) and a
 * class code, and finds accounts by role in the order listed.
 */
#include "demo_sheet.h"

#include <sstream>

namespace testsupport {

std::optional<DemoAccount> DemoSheet::Find(const std::string& role, size_t n) const {
  for (const DemoAccount& account : accounts) {
    // n counts down only on a role match, so n = 1 skips one account of that role and returns the
    // next.
    if (account.role == role && n-- == 0) return account;
  }
  return std::nullopt;
}

DemoSheet ParseDemoSheet(const std::string& text) {
  DemoSheet sheet;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t start = line.find_first_not_of(' ');
    // npos stands for an empty or all-space line.
    if (start == std::string::npos || start == 0) continue;  // headings start at column 0
    line = line.substr(start);
    const size_t lastSpace = line.rfind(' ');
    if (lastSpace == std::string::npos) continue;
    const std::string last = line.substr(lastSpace + 1);
    if (line.starts_with("class ")) {
      sheet.classCode = last;
      continue;
    }
    std::istringstream words(line);
    DemoAccount account;
    words >> account.role >> account.username;
    account.secret = last;
    if (!account.username.empty()) sheet.accounts.push_back(account);
  }
  return sheet;
}

}  // namespace testsupport
