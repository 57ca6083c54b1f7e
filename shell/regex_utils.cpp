#include "shell/regex_utils.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/log.h"

namespace Lumora::UI {

// The address is a local part, "@" and a domain, anchored at both ends:
// - local part: when it starts with a double quote, a quoted string whose
//   closing quote is not escaped and is followed by "@"; otherwise an ASCII
//   letter or digit, then dots (never two in a row), word characters and
//   - ! # $ % & ' * + / = ? ^ ` { } | ~, ending in an ASCII letter or digit;
// - domain: when it starts with "[", four groups of 1-3 digits; otherwise
//   labels ending in dots and a last label of 2 to 24 ASCII letters, digits
//   and hyphens that starts and ends with a letter or digit.
// Both either-or choices are conditionals on a look-ahead, "(?(?=...)".
const char* const RegexUtils::kEmailPattern =
    R"re(^(?(?=")(".+?(?<!\\)"@)|(([0-9a-zA-Z]((\.(?!\.))|[-!#\$%&'\*\+/=\?\^`\{\}\|~\w])*)(?<=[0-9a-zA-Z])@))(?(?=\[)(\[(\d{1,3}\.){3}\d{1,3}\])|(([0-9a-zA-Z][-\w]*[0-9a-zA-Z]*\.)+[a-zA-Z0-9][\-a-z0-9A-Z]{0,22}[a-z0-9A-Z]))$)re";

namespace {

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct CompileContextDeleter {
  void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

// The longest address mail transport accepts. Longer texts are refused
// before matching: the nested label repetitions make failing matches on long
// texts take seconds, which would freeze the frame loop.
constexpr std::size_t kMaxEmailBytes = 254;
// A backstop on backtracking; every real address matches far below it.
constexpr uint32_t kMatchLimit = 100000;

std::unique_ptr<pcre2_code, CodeDeleter> CompileEmailPattern() {
  std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(pcre2_compile_context_create(nullptr));
  // Only a line feed ends a line, whatever the library was built with.
  if (context) pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(RegexUtils::kEmailPattern),
                                   PCRE2_ZERO_TERMINATED, PCRE2_UTF | PCRE2_UCP, &error, &offset,
                                   context.get());
  if (code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    platform::Log::Error("RegexUtils: e-mail pattern does not compile at " + std::to_string(offset) + ": " +
                         reinterpret_cast<const char*>(message));
  }
  // Machine-code matching where the library offers it; the interpreter
  // gives the same answers otherwise.
  if (code != nullptr) pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  return std::unique_ptr<pcre2_code, CodeDeleter>(code);
}

const pcre2_code* EmailPattern() {
  static const std::unique_ptr<pcre2_code, CodeDeleter> code = CompileEmailPattern();
  return code.get();
}

pcre2_match_context* EmailMatchContext() {
  static const std::unique_ptr<pcre2_match_context, MatchContextDeleter> context = [] {
    std::unique_ptr<pcre2_match_context, MatchContextDeleter> made(pcre2_match_context_create(nullptr));
    if (made) pcre2_set_match_limit(made.get(), kMatchLimit);
    return made;
  }();
  return context.get();
}

}  // namespace

bool RegexUtils::isValidEmail(std::string_view text) {
  const std::size_t addressBytes = text.size() - (!text.empty() && text.back() == '\n' ? 1 : 0);
  if (addressBytes > kMaxEmailBytes) return false;
  const pcre2_code* code = EmailPattern();
  if (code == nullptr) return false;
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(pcre2_match_data_create_from_pattern(code, nullptr));
  if (!match) return false;
  // Invalid UTF-8 or reaching the match limit makes pcre2_match return a
  // negative error code, which counts as no match like any other failure.
  const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match.get(),
                             EmailMatchContext());
  return rc > 0;
}

std::string RegexUtils::removeNonAlphaNum(std::string_view text) {
  // Equivalent to deleting every match of "[^a-zA-Z0-9]": each byte of a
  // multi-byte character is outside ASCII, so a byte walk removes whole
  // characters and cannot fail on malformed UTF-8.
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) kept.push_back(c);
  }
  return kept;
}

}  // namespace Lumora::UI
