/*
 * Turns the command line into an Options value or one error message. ParseOptions walks the
 * arguments once, checks each value as it meets it and stops at the first problem. WholeNumber,
 * Readable and NormalizeApiRoot do the checks on numbers, the configuration file and the service
 * address. The caller must look at the error before using the options, since a failed parse still
 * carries those set so far.
 */
#include "app/options.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace Marblemoor {

namespace {

// The whole text has to be a number: "12x" stops short of the end, and a value too big for T gives
// an error code. Signs are refused up front because from_chars would take a minus for signed
// types.
template <class T>
bool WholeNumber(const std::string& text, T& out) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool Readable(const std::string& path) {
  std::error_code ec;
  // Checked before opening because a directory can open as a stream on some systems. The
  // error_code form returns false on a bad path where the other would throw.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in);
}

}  // namespace

// Returns the address without trailing slashes, or nullopt when it is not usable as a root. The
// scheme must be in lower case, since the prefixes are compared exactly.
std::optional<std::string> NormalizeApiRoot(const std::string& url) {
  std::string rest;
  if (url.rfind("http://", 0) == 0) {
    rest = url.substr(7);
  } else if (url.rfind("https://", 0) == 0) {
    rest = url.substr(8);
  } else {
    return std::nullopt;
  }
  // The cast matters where char is signed: bytes from 0x80 up would be negative and be refused as
  // control characters.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == '?' || c == '#' || c == '\\' || c == 0x7f) return std::nullopt;
  // The host part runs to the first slash and may hold a port. A missing host, a colon with
  // nothing before or after it, and user names marked by "@" are refused.
  const std::string host = rest.substr(0, rest.find('/'));
  if (host.empty() || host[0] == ':' || host.back() == ':' || host.find('@') != std::string::npos) return std::nullopt;
  // A path ending in "/v1//" is cut to "/v1". The loop cannot reach the scheme, because the host
  // is not empty by now.
  std::string out = url;
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  auto fail = [&](std::string why) {
    parsed.error = std::move(why);
    return parsed;
  };
  std::string demoPlayer, demoSheet;  // for a --stage given before or after them
  bool skipDemo = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    std::optional<std::string> inlineValue;
    if (flag.rfind("--", 0) == 0) {
      // Splits at the first "=", so "--config=a=b" has the value "a=b". Short flags are not split,
      // which makes "-h=1" an unknown option.
      if (auto eq = flag.find('='); eq != std::string::npos) {
        inlineValue = flag.substr(eq + 1);
        flag = flag.substr(0, eq);
      }
    }
    // Tells a value that is absent from one that is empty, as each has its own message.
    bool missing = false;
    // Without an inline value this takes the next argument and moves i past it, so it may be
    // called only once for a flag.
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= args.size()) {
        missing = true;
        return "";
      }
      return args[++i];
    };
    // "--headless=" fails too, because an empty inline value still counts as given.
    auto noValue = [&] { return !inlineValue; };

    if (flag == "--headless") {
      if (!noValue()) return fail("--headless takes no value");
      o.settings.headless = true;
    } else if (flag == "--skip-demo") {
      if (!noValue()) return fail("--skip-demo takes no value");
      skipDemo = true;
      if (o.stage) o.stage->skipDemo = true;
    } else if (flag == "--player") {
      if (!noValue()) return fail("--player takes no value");
      StageLaunch launch;  // world 0: world select
      launch.player = demoPlayer;
      launch.sheet = demoSheet;
      // A later --player or --stage replaces the whole launch, so the last one wins.
      o.stage = std::move(launch);
    } else if (flag == "--help" || flag == "-h") {
      if (!noValue()) return fail(flag + " takes no value");
      // Parsing goes on after this, so a bad flag later in the line still ends in an error and not
      // in the help.
      o.help = true;
    } else if (flag == "--scenario" || flag == "--frames" || flag == "--data-dir" || flag == "--config" ||
               flag == "--api" || flag == "--renderer" || flag == "--seed" || flag == "--inspect-sign-in" ||
               flag == "--stage" || flag == "--demo-player" || flag == "--demo-sheet") {
      const std::string v = value();
      if (missing) return fail(flag + " needs a value");
      if (v.empty()) return fail(flag + " needs a value, not an empty one");
      if (flag == "--scenario") {
        o.scenario = v;
      } else if (flag == "--frames") {
        if (!WholeNumber(v, o.frames)) return fail("--frames needs a whole number of frames, not \"" + v + "\"");
      } else if (flag == "--seed") {
        // The upper limit in the message is 2^64 - 1, the largest uint64_t; one more overflows and
        // is refused.
        if (!WholeNumber(v, o.settings.seed))
          return fail("--seed needs a whole number from 0 to 18446744073709551615, not \"" + v + "\"");
      } else if (flag == "--data-dir") {
        o.settings.dataDir = v;
      } else if (flag == "--config") {
        // Tested here so that a bad path stops the program before the engine exists. Boot reads
        // the file later and checks again.
        if (!Readable(v)) return fail("--config: the file \"" + v + "\" cannot be read");
        o.settings.configFile = v;
      } else if (flag == "--api") {
        auto root = NormalizeApiRoot(v);
        if (!root) return fail("--api needs an http:// or https:// address such as http://127.0.0.1:8080, not \"" + v + "\"");
        o.settings.api = *root;
      } else if (flag == "--renderer") {
        if (v != "software" && v != "accelerated")
          return fail("--renderer is software or accelerated, not \"" + v + "\"");
        o.accelerated = v == "accelerated";
      } else if (flag == "--stage") {
        auto stage = ParseStageFlag(v);
        if (!stage) return fail("--stage needs WORLD:STAGE, like 1:3 (got \"" + v + "\")");
        // Takes over demo flags given earlier; those given later write into o.stage in their own
        // branches. "--demo-player Ann --stage 1:3" and the reverse order therefore give the same
        // launch.
        stage->player = demoPlayer;
        stage->sheet = demoSheet;
        stage->skipDemo = skipDemo;
        o.stage = std::move(stage);
      } else if (flag == "--demo-player") {
        demoPlayer = v;
        if (o.stage) o.stage->player = v;
      } else if (flag == "--demo-sheet") {
        demoSheet = v;
        if (o.stage) o.stage->sheet = v;
      } else {
        // The last branch takes whatever is left of the list above, so a flag added to that list
        // needs its own branch before this one.
        o.inspectSignIn = v;
      }
    } else {
      // args[i] is still the argument as typed, with any "=value" part that flag has lost.
      return fail("unknown option " + args[i]);
    }
  }
  // Done after the loop so that the order of flags does not matter. main looks at the scenario
  // only in its headless branch.
  if (!o.scenario.empty()) o.settings.headless = true;
  return parsed;
}

// This text is written by hand and not drawn from ParseOptions, so a new flag has to be added in
// both places.
void PrintUsage() {
  std::cout << "usage: marblemoor [--headless] [--scenario FILE] [--frames N] [--data-dir DIR]\n"
               "                  [--config FILE] [--api URL] [--seed N] [--renderer software|accelerated]\n"
               "  no flags        play in a window (needs a display)\n"
               "  --headless      run without a window on the virtual clock\n"
               "  --scenario FILE run a scenario headless; exit 1 on the first failed expectation\n"
               "  --frames N      headless: stop after N frames\n"
               "  --data-dir DIR  keep preferences and usage events in DIR (one game at a time)\n"
               "  --config FILE   use this configuration document\n"
               "  --api URL       use this backend service root (http:// or https://)\n"
               "  --seed N        seed of the random numbers (a whole number)\n"
               "  --renderer accelerated  draw through the GPU (default: software)\n"
               "  --inspect-sign-in FILE  print the form, user name and loadOnStart of a\n"
               "                  remembered sign-in file (never its password)\n"
               "  --stage W:S     sign a demo player in and open world W's stage S\n"
               "  --player        sign a demo player in and open world select\n"
               "  --demo-player NAME  with --stage or --player: that player of the demo sheet\n"
               "  --demo-sheet FILE   with --stage or --player: the demo sheet of the service\n"
               "  --skip-demo     with --stage: close the demonstration at once\n"
               "Flags take \"--flag VALUE\" or \"--flag=VALUE\".\n";
}

}  // namespace Marblemoor
