/*
 * Turns each log call into an entry and, on the main thread, delivers it at once: to stderr, to
 * the list of recent entries, then to the listeners. A call from another thread only puts its
 * entry in a queue, where it waits for Flush. Everything shares one LogState whose mutex guards
 * the queue alone, so subscribing, delivering and reading recent entries belong on the main
 * thread.
 */
#include "platform/log.h"

#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {
struct LogState {
  std::mutex mutex;
  // Until MarkMainThread is called, this is whichever thread first reached S(), as the state is
  // built then.
  std::thread::id mainThread = std::this_thread::get_id();
  std::vector<LogEntry> queued;  // from other threads
  std::vector<std::pair<int, LogListener>> listeners;
  int nextId = 1;
  std::deque<LogEntry> recent;
  bool echo = true;
};
LogState& S() {
  static LogState s;
  return s;
}
constexpr size_t kRecentLimit = 20000;

const char* Prefix(LogKind k) {
  switch (k) {
    case LogKind::Error: return "error";
    case LogKind::Assert: return "assert";
    case LogKind::Warning: return "warning";
    case LogKind::Log: return "log";
    case LogKind::Exception: return "exception";
  }
  return "log";
}

void Deliver(const LogEntry& e) {
  auto& s = S();
  if (s.echo) std::fprintf(stderr, "[%s] %s\n", Prefix(e.kind), e.text.c_str());
  s.recent.push_back(e);
  // One removal per added entry is enough to hold the limit: entry 20001 pushes out the oldest.
  if (s.recent.size() > kRecentLimit) s.recent.pop_front();
  auto listeners = s.listeners;  // a listener may subscribe or unsubscribe
  for (auto& [id, fn] : listeners) {
    // A failing listener must not turn a log line into a failure of the
    // code that wrote it; its complaint goes to stderr, not back into the
    // log it is listening to.
    try {
      fn(e.text, e.stackTrace, e.kind);
    } catch (const std::exception& ex) {
      std::fprintf(stderr, "a log listener failed: %s\n", ex.what());
    } catch (...) {
      std::fprintf(stderr, "a log listener failed\n");
    }
  }
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogKind::Log, text); }
void Log::Warning(std::string_view text) { Write(LogKind::Warning, text); }
void Log::Error(std::string_view text) { Write(LogKind::Error, text); }
void Log::Exception(std::string_view text, std::string_view stackTrace) {
  Write(LogKind::Exception, text, stackTrace);
}

void Log::Write(LogKind kind, std::string_view text, std::string_view stackTrace) {
  auto& s = S();
  LogEntry e{kind, std::string(text), std::string(stackTrace)};
  if (std::this_thread::get_id() != s.mainThread) {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.queued.push_back(std::move(e));
    return;
  }
  Deliver(e);
}

int Log::Subscribe(LogListener listener) {
  auto& s = S();
  // Ids count upward and are not reused, so unsubscribing a stale id removes nothing.
  int id = s.nextId++;
  s.listeners.emplace_back(id, std::move(listener));
  return id;
}

void Log::Unsubscribe(int id) {
  auto& l = S().listeners;
  std::erase_if(l, [id](auto& p) { return p.first == id; });
}

void Log::MarkMainThread() { S().mainThread = std::this_thread::get_id(); }

void Log::Flush() {
  auto& s = S();
  std::vector<LogEntry> q;
  {
    // The swap keeps the lock short and lets listeners run without it. Entries queued during
    // delivery wait for the next Flush.
    std::lock_guard<std::mutex> lock(s.mutex);
    q.swap(s.queued);
  }
  for (auto& e : q) Deliver(e);
}

const std::deque<LogEntry>& Log::Recent() { return S().recent; }

bool Log::Contains(std::string_view fragment) {
  // An empty fragment matches as soon as there is one recent entry.
  for (auto& e : S().recent)
    if (e.text.find(fragment) != std::string::npos) return true;
  return false;
}

void Log::Escaped(std::string_view step, std::string_view subject, const char* what) {
  std::string text = "Exception in ";
  text += step;
  // Without a subject the quoted part is dropped, as in "Exception in Update: bad index".
  if (!subject.empty()) {
    text += " of \"";
    text += subject;
    text += '"';
  }
  text += ": ";
  text += what ? what : "an exception that is not a std::exception";
  Exception(text, "");
}

void Log::ClearRecent() { S().recent.clear(); }
void Log::SetEcho(bool on) { S().echo = on; }

}  // namespace platform
