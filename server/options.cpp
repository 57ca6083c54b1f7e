#include "server/options.h"

#include <charconv>
#include <cstdlib>

namespace server {
namespace {

#ifndef MM_SERVICE_DEFAULT_CONTENT_DIR
#define MM_SERVICE_DEFAULT_CONTENT_DIR "build/game-content"
#endif

bool ParseInt(const std::string& text, int low, int high, int& out) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

}  // namespace

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "marblemoor-service";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "marblemoor-service";
  }
  return {};
}

std::filesystem::path DefaultContentDir() { return MM_SERVICE_DEFAULT_CONTENT_DIR; }

std::string UsageText() {
  return "usage: marblemoor-service [options]\n"
         "  --host HOST        address to listen on (default 127.0.0.1)\n"
         "  --port N           port to listen on, 0 picks a free one (default 8080)\n"
         "  --data-dir DIR     folder of the database (default $XDG_DATA_HOME/marblemoor-service)\n"
         "  --content DIR      game content folder: game.json, audio/, sprites/ (default: the build's game-content)\n"
         "  --latency-ms N     delay every answer by N milliseconds (for tests and benchmarks)\n"
         "  --threads N        most worker threads, one per open connection (default 512)\n"
         "  --token-lifetime S seconds a sign-in token is good for (default 604800, a week)\n"
         "  --demo             create the demo accounts once and print how to sign in as each\n"
         "  --help             show this text\n"
         "or: marblemoor-service --check-content DIR [--words FILE]\n"
         "  checks a content folder, prints its faults and a summary; exits 1 on any fault\n";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions result;
  ServiceOptions options;
  options.dataDir = DefaultDataDir();
  options.contentDir = DefaultContentDir();
  auto fail = [&result](std::string message) {
    result.error = std::move(message);
    result.options.reset();
    return result;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (name == "--help" || name == "-h") {
      result.help = true;
      return result;
    }
    if (name == "--demo" && !value) {
      options.demo = true;
      continue;
    }
    const bool known = name == "--host" || name == "--port" || name == "--data-dir" || name == "--content" ||
                       name == "--latency-ms" || name == "--threads" || name == "--token-lifetime";
    if (!known) return fail("unknown option '" + name + "'");
    if (!value) {
      if (i + 1 >= args.size()) return fail("option " + name + " needs a value");
      value = args[++i];
    }
    if (name == "--host") {
      if (value->empty()) return fail("--host needs an address");
      options.host = *value;
    } else if (name == "--port") {
      if (!ParseInt(*value, 0, 65535, options.port)) return fail("--port needs a number from 0 to 65535, not '" + *value + "'");
    } else if (name == "--data-dir") {
      if (value->empty()) return fail("--data-dir needs a folder");
      options.dataDir = *value;
    } else if (name == "--content") {
      if (value->empty()) return fail("--content needs a folder");
      options.contentDir = *value;
    } else if (name == "--latency-ms") {
      if (!ParseInt(*value, 0, 600000, options.latencyMs)) return fail("--latency-ms needs a number from 0 to 600000, not '" + *value + "'");
    } else if (name == "--token-lifetime") {
      if (!ParseInt(*value, 1, 365 * 24 * 3600, options.tokenLifetimeSeconds)) {
        return fail("--token-lifetime needs a number of seconds from 1 to 31536000, not '" + *value + "'");
      }
    } else if (name == "--threads") {
      if (!ParseInt(*value, 1, 10000, options.maxThreads)) return fail("--threads needs a number from 1 to 10000, not '" + *value + "'");
    }
  }
  if (options.dataDir.empty()) return fail("no data folder: pass --data-dir or set XDG_DATA_HOME or HOME");
  result.options = std::move(options);
  return result;
}

}  // namespace server
