#pragma once
// The program log: three levels plus exceptions, echoed to stderr and
// offered as a stream of entries to subscribers (the crash forwarder, tests,
// the scenario runner). Entries made off the main thread are queued and
// delivered by Flush(), which the frame loop calls once per frame.
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class LogKind { Error, Assert, Warning, Log, Exception };

struct LogEntry {
  LogKind kind;
  std::string text;
  std::string stackTrace;
};

using LogListener = std::function<void(const std::string& text, const std::string& stackTrace, LogKind kind)>;

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Exception(std::string_view text, std::string_view stackTrace);
  static void Write(LogKind kind, std::string_view text, std::string_view stackTrace = {});

  // Subscriptions return an id for Unsubscribe. Listeners added or removed
  // while an entry is being delivered take effect from the next entry.
  static int Subscribe(LogListener listener);
  static void Unsubscribe(int id);

  // The thread that calls this becomes the main thread (the engine does it).
  static void MarkMainThread();
  static void Flush();

  // Recent entries, oldest first, for tests and scenario expectations.
  static const std::deque<LogEntry>& Recent();
  static bool Contains(std::string_view fragment);
  static void ClearRecent();
  static void SetEcho(bool echoToStderr);

  // Writes the exception that escaped a step as an Exception entry:
  // 'Exception in STEP of "SUBJECT": WHAT' (what null: not a std::exception).
  static void Escaped(std::string_view step, std::string_view subject, const char* what);
};

// Runs f; an exception escaping it is logged through Log::Escaped (and so
// forwarded like every exception) and goes no further. False when f threw.
// The step and subject are only read when something was thrown.
template <class F>
bool RunGuarded(const char* step, std::string_view subject, F&& f) noexcept {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    Log::Escaped(step, subject, e.what());
  } catch (...) {
    Log::Escaped(step, subject, nullptr);
  }
  return false;
}

}  // namespace platform
