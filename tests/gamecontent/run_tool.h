#pragma once
// Runs a program with arguments and collects its exit status and output.
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace gamecontent {

struct ToolResult {
  int status = -1;
  std::string out;  // stdout and stderr together
};

inline ToolResult RunTool(const std::string& command) {
  ToolResult r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

inline std::string Q(const std::string& s) { return "'" + s + "'"; }

}  // namespace gamecontent
