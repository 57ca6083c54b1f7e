/*
 * Checks percent-encoding of a URL path segment against a table of inputs and expected outputs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/url.h"

namespace {

// Encoding goes byte by byte with upper-case hex, so the two UTF-8 bytes c3 a9 become %C3%A9. The
// NUL case passes its length, 8, because a plain literal would end after "nul".
TEST(PercentEncodePathSegment, KeepsOnlyUnreservedCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"5f1e2d", "5f1e2d"},
      {"a b", "a%20b"},
      {"../etc/passwd", "..%2Fetc%2Fpasswd"},
      {"a/b?c#d&e=f+g", "a%2Fb%3Fc%23d%26e%3Df%2Bg"},
      {"100%", "100%25"},
      {"{levelId}", "%7BlevelId%7D"},
      {"back\\slash", "back%5Cslash"},
      {"caf\xc3\xa9", "caf%C3%A9"},
      {std::string("nul\0byte", 8), "nul%00byte"},
      {"\r\n", "%0D%0A"},
      {"\xff", "%FF"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(platform::PercentEncodePathSegment(in), out) << in;
  }
}

}  // namespace
