/*
 * Turns the command line into ServiceOptions. ParseOptions starts from the default folders, walks
 * the arguments once and sends each to the table of numeric options or to a branch for text
 * options. Values gather in a local object that moves into the result only after the last check,
 * so a caller sees complete options, an error or the help flag, never a half-filled set.
 */
#include "server/options.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>

#include "server/client_address.h"

namespace server {
namespace {

#ifndef MM_SERVICE_DEFAULT_CONTENT_DIR
// A build may define its own folder; this fallback is relative, so it depends on the directory the
// process starts in.
#define MM_SERVICE_DEFAULT_CONTENT_DIR "build/game-content"
#endif

// Accepts a whole decimal number from low to high, both included. "80x", " 80", "+80", an empty
// text and a number too big for long long all fail, and out then keeps its old value.
bool ParseNumber(const std::string& text, long long low, long long high, long long& out) {
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

}  // namespace

std::filesystem::path DefaultDataDir() {
  // A variable that is set but empty counts as unset; otherwise the path would become relative to
  // the current directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "marblemoor-service";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "marblemoor-service";
  }
  return {};
}

std::filesystem::path DefaultContentDir() { return MM_SERVICE_DEFAULT_CONTENT_DIR; }

// Counts the cores in the affinity mask, not those of the machine: a process pinned to 4 of 16
// gets 4. When the mask cannot be read the answer is 1, so thread counts taken from it never reach
// zero.
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return 1;
}

namespace {

// The numeric options: name, range, and where the value goes.
struct NumberOption {
  // Spelled as typed, dashes included, since it is compared with the argument as a whole.
  const char* name;
  long long low;
  long long high;
  // Called only with a number already inside the range, which is what makes the narrowing casts in
  // the table lossless.
  std::function<void(ServiceOptions&, long long)> store;
};

const std::vector<NumberOption>& NumberOptions() {
  using std::chrono::milliseconds;
  // Built on the first call and shared afterwards. A new entry is parsed, range-checked and
  // reported without any change to ParseOptions, but UsageText needs its own line. Where a value
  // is cast to int, keep the upper bound within int: the largest now is 31536000, a year of
  // seconds. The body limit reaches 4294967296 and is stored without that cast.
  static const std::vector<NumberOption> options = {
      {"--port", 0, 65535, [](ServiceOptions& o, long long v) { o.port = static_cast<int>(v); }},
      {"--latency-ms", 0, 600000, [](ServiceOptions& o, long long v) { o.latencyMs = static_cast<int>(v); }},
      {"--io-threads", 1, 1024, [](ServiceOptions& o, long long v) { o.ioThreads = static_cast<int>(v); }},
      {"--threads", 1, 10000, [](ServiceOptions& o, long long v) { o.workerThreads = static_cast<int>(v); }},
      {"--queue", 1, 1000000, [](ServiceOptions& o, long long v) { o.queueLimit = static_cast<int>(v); }},
      {"--max-head-bytes", 1024, 16 << 20, [](ServiceOptions& o, long long v) { o.limits.maxHeadBytes = v; }},
      {"--max-headers", 1, 10000, [](ServiceOptions& o, long long v) { o.limits.maxHeaderCount = v; }},
      {"--max-body-bytes", 0, 1LL << 32, [](ServiceOptions& o, long long v) { o.limits.maxBodyBytes = v; }},
      {"--head-timeout-ms", 1, 3600000, [](ServiceOptions& o, long long v) { o.limits.headTimeout = milliseconds(v); }},
      {"--body-timeout-ms", 1, 3600000, [](ServiceOptions& o, long long v) { o.limits.bodyTimeout = milliseconds(v); }},
      {"--idle-timeout-ms", 1, 3600000, [](ServiceOptions& o, long long v) { o.limits.idleTimeout = milliseconds(v); }},
      {"--send-timeout-ms", 1, 3600000, [](ServiceOptions& o, long long v) { o.limits.sendTimeout = milliseconds(v); }},
      {"--drain-timeout-ms", 0, 600000,
       [](ServiceOptions& o, long long v) { o.limits.drainTimeout = milliseconds(v); }},
      {"--token-lifetime", 0, 365 * 24 * 3600,
       [](ServiceOptions& o, long long v) { o.tokenLifetimeSeconds = static_cast<int>(v); }},
  };
  return options;
}

}  // namespace

// The defaults quoted here are plain text, not read from ServiceOptions or HttpLimits, so a
// changed default has to be changed here too.
std::string UsageText() {
  return "usage: marblemoor-service [options]\n"
         "  --host HOST             address to listen on (default 127.0.0.1)\n"
         "  --port N                port to listen on, 0 picks a free one (default 8080)\n"
         "  --data-dir DIR          folder of the database (default $XDG_DATA_HOME/marblemoor-service)\n"
         "  --content DIR           game content folder: game.json, audio/, sprites/ (default: the build's game-content)\n"
         "  --latency-ms N          delay every answer by N milliseconds (for tests and benchmarks)\n"
         "  --io-threads N          threads reading and writing connections (default: one per core)\n"
         "  --threads N             threads for storage and password work (default: one per core)\n"
         "  --queue N               requests that may wait for those threads before 503 (default 1024)\n"
         "  --max-head-bytes N      largest request head, else 431 (default 65536)\n"
         "  --max-headers N         most header lines, else 431 (default 100)\n"
         "  --max-body-bytes N      largest request body, else 413 (default 1048576)\n"
         "  --head-timeout-ms N     time for a whole request head from its first byte (default 10000)\n"
         "  --body-timeout-ms N     time for a whole request body (default 30000)\n"
         "  --idle-timeout-ms N     how long a kept-alive connection may wait for a request (default 30000)\n"
         "  --send-timeout-ms N     how long an answer may go without the client taking a byte (default 30000)\n"
         "  --drain-timeout-ms N    on SIGTERM, time for answers in flight to finish (default 5000)\n"
         "  --token-lifetime S      seconds a sign-in token is good for (default 604800, a week;\n"
         "                          0 issues tokens that are already expired, to try the expired path)\n"
         "  --trusted-proxy ADDR    believe X-Forwarded-For and X-Real-IP from this address only (a load\n"
         "                          balancer; repeat or separate by commas for several; default: from nobody)\n"
         "  --database URL          keep everything in PostgreSQL (postgresql://...) instead of the SQLite file\n"
         "  --demo                  create the demo accounts once and print how to sign in as each\n"
         "  --help                  show this text\n"
         "or: marblemoor-service migrate --from sqlite:FILE --to postgresql://...\n"
         "  moves a database from SQLite into an empty PostgreSQL database and says what it moved\n"
         "or: marblemoor-service --check-content DIR [--words FILE]\n"
         "  checks a content folder, prints its faults and a summary; exits 1 on any fault\n";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions result;
  ServiceOptions options;
  options.dataDir = DefaultDataDir();
  options.contentDir = DefaultContentDir();
  // Clears the options along with setting the error, and returns a copy of result, so a caller can
  // test either one.
  auto fail = [&result](std::string message) {
    result.error = std::move(message);
    result.options.reset();
    return result;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    // Keeps "--host=" (a value that is empty) apart from "--host" (no value yet, so the next
    // argument is taken).
    std::optional<std::string> value;
    // Splits at the first '=' only: "--port=8080" becomes "--port" and "8080", while a database
    // address with further '=' signs in its query stays whole.
    if (auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    // Help ends the parse at once: later arguments are not looked at and the missing data folder
    // is not reported. A bad argument before it has already failed.
    if (name == "--help" || name == "-h") {
      result.help = true;
      return result;
    }
    // A switch without a value; "--demo=1" falls through and is refused as unknown.
    if (name == "--demo" && !value) {
      options.demo = true;
      continue;
    }
    const auto& numbers = NumberOptions();
    auto number = std::find_if(numbers.begin(), numbers.end(), [&](const NumberOption& o) { return name == o.name; });
    const bool known = number != numbers.end() || name == "--host" || name == "--data-dir" || name == "--content" ||
                       name == "--database" || name == "--trusted-proxy";
    // Tested before a value is fetched, so a mistyped name is reported as unknown even when it is
    // the last argument.
    if (!known) return fail("unknown option '" + name + "'");
    if (!value) {
      if (i + 1 >= args.size()) return fail("option " + name + " needs a value");
      // Moving i on keeps the value from being read as an option. It may begin with a dash, so
      // "--port -1" gets the range message.
      value = args[++i];
    }
    if (number != numbers.end()) {
      long long parsed = 0;
      if (!ParseNumber(*value, number->low, number->high, parsed)) {
        return fail(name + " needs a number from " + std::to_string(number->low) + " to " +
                    std::to_string(number->high) + ", not '" + *value + "'");
      }
      number->store(options, parsed);
    } else if (name == "--host") {
      if (value->empty()) return fail("--host needs an address");
      options.host = *value;
    } else if (name == "--data-dir") {
      if (value->empty()) return fail("--data-dir needs a folder");
      options.dataDir = *value;
    } else if (name == "--content") {
      if (value->empty()) return fail("--content needs a folder");
      options.contentDir = *value;
    } else if (name == "--database") {
      if (!value->starts_with("postgresql://") && !value->starts_with("postgres://")) {
        return fail("--database needs a postgresql://... address");
      }
      options.database = *value;
    } else if (name == "--trusted-proxy") {
      std::string_view list = *value;
      while (true) {
        const size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        const std::string address = NormalAddress(item);
        if (address.empty()) return fail("--trusted-proxy needs IP addresses, not '" + std::string(item) + "'");
        options.trustedProxies.push_back(address);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
      }
    }
  }
  // Waits until all arguments are read, because --data-dir can supply the folder when the
  // environment gives none.
  if (options.dataDir.empty()) return fail("no data folder: pass --data-dir or set XDG_DATA_HOME or HOME");
  result.options = std::move(options);
  return result;
}

}  // namespace server
