/*
 * Subscribes to the log on construction and keeps the lines with their kinds until destruction, so
 * a test can count, match or list what was written in that scope. Echo is off meanwhile and is
 * turned on at the end, whatever it was before.
 */
#pragma once
// Records the log lines written while a test runs.
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace worldtest {

class LogLines {
 public:
  struct Line {
    platform::LogKind kind;
    std::string text;
  };
  LogLines() {
    platform::Log::SetEcho(false);
    // The callback holds this object's address, so the object must stay in place until it
    // unsubscribes.
    id_ = platform::Log::Subscribe([this](const std::string& text, const std::string&, platform::LogKind kind) {
      lines.push_back({kind, text});
    });
  }
  ~LogLines() {
    platform::Log::Unsubscribe(id_);
    platform::Log::SetEcho(true);
  }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  int Count(platform::LogKind kind) const {
    int n = 0;
    for (const auto& line : lines) n += line.kind == kind ? 1 : 0;
    return n;
  }
  bool Has(platform::LogKind kind, std::string_view text) const {
    for (const auto& line : lines)
      if (line.kind == kind && line.text == text) return true;
    return false;
  }
  std::vector<std::string> Texts(platform::LogKind kind) const {
    std::vector<std::string> out;
    for (const auto& line : lines)
      if (line.kind == kind) out.push_back(line.text);
    return out;
  }
  void Clear() { lines.clear(); }

  std::vector<Line> lines;

 private:
  int id_ = 0;
};

}  // namespace worldtest
