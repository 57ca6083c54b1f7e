#pragma once
// Text checks and clean-up built on regular expressions (PCRE2, UTF-8).
#include <string>
#include <string_view>

namespace Lumora::UI {

class RegexUtils {
 public:
  // The e-mail pattern as written for engines with look-ahead conditionals.
  static const char* const kEmailPattern;

  // True when the whole text is one e-mail address under kEmailPattern: a
  // quoted or dotted local part, "@", and a bracketed dotted quad or a dotted
  // host name whose last label has 2 to 24 characters. A single trailing
  // line feed is tolerated. Text that is not valid UTF-8, or longer than
  // 254 bytes (the longest deliverable address), is rejected.
  static bool isValidEmail(std::string_view text);

  // Only the ASCII letters and digits of the text, in their order.
  static std::string removeNonAlphaNum(std::string_view text);
};

}  // namespace Lumora::UI
