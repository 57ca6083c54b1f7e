/*
 * Checks which texts count as email addresses and what is left when a text is stripped to letters
 * and digits. A table pairs each address with its verdict and the rule behind it, and one loop
 * runs them all. Separate tests cover what the table does not: the length limit, texts that are
 * costly to match, and an embedded NUL byte. Letters and digits are ASCII in the stripping, while
 * the address pattern also takes accented letters in some places.
 */
#include "shell/regex_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Lumora::UI::RegexUtils;

struct EmailCase {
  // Held as a string and not a plain pointer, because some entries are put together at run time
  // with Letters().
  std::string text;
  bool valid;
  // Printed when a verdict is wrong, so the failure names the rule that was broken.
  const char* why;
};

std::string Letters(int count) {
  std::string s;
  // The alphabet starts over after "z", so any length can be built: Letters(2) is "ab", and the
  // 27th letter is "a" again.
  for (int i = 0; i < count; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

// Each verdict follows from the pattern's rules, noted beside it.
const EmailCase kCases[] = {
    // Local parts that run from a letter or digit to a letter or digit.
    {"anna.berg@school.org", true, "dotted local part"},
    {"a@bc.de", true, "one-character local part; two-letter last label"},
    {"first.middle.last@mail.example.co", true, "several dots, several labels"},
    {"x_y@host.net", true, "underscore is a word character"},
    {"kid+reading@host.net", true, "plus inside the local part"},
    {"o'neill@host.ie", true, "apostrophe inside the local part"},
    {"a!#$%&'*+/=?^`{}|~b@host.com", true, "every listed special inside the local part"},
    {"7up@host.com", true, "a digit may start the local part"},
    {"a..b@host.com", false, "a dot may not be followed by another dot"},
    {"a.@host.com", false, "the character before @ must be a letter or digit"},
    {"a.b.@host.com", false, "ends in a dot"},
    {".a@host.com", false, "starts with a dot"},
    {"-a@host.com", false, "starts with a hyphen"},
    {"a-@host.com", false, "ends in a hyphen"},
    {"_a@host.com", false, "starts with an underscore"},
    {"a_@host.com", false, "ends in an underscore"},
    {"a b@host.com", false, "space is not allowed outside quotes"},
    {"a@b@host.com", false, "@ inside the local part"},
    {"@host.com", false, "empty local part"},
    // Quoted local parts.
    {"\"story time\"@host.com", true, "quoted local part may hold a space"},
    {"\"a\\\"b\"@host.com", true, "escaped quote inside, unescaped closing quote"},
    {"\"a.\"@host.com", true, "quoted local part may end in a dot"},
    {"\"\"@host.com", false, "the quotes must hold at least one character"},
    {"\"a\\\"@host.com", false, "the only closing quote is escaped"},
    {"\"a\"b@host.com", false, "the closing quote must be followed directly by @"},
    {"\"ab@host.com", false, "an opening quote commits to a quoted local part"},
    {"\"a\nb\"@host.com", false, "a line break cannot be inside the quotes"},
    // Bracketed dotted quads.
    {"kid@[10.0.0.1]", true, "dotted quad in brackets"},
    {"kid@[999.1.22.333]", true, "the groups are one to three digits, values unchecked"},
    {"kid@[1.2.3]", false, "only three groups"},
    {"kid@[1234.1.1.1]", false, "a group of four digits"},
    {"kid@[1.2.3.4", false, "missing closing bracket"},
    {"kid@[1.2.3.4].com", false, "nothing may follow the bracket"},
    // Host names.
    {"a@b-.co", true, "a label before the last may end in a hyphen"},
    {"a@sub_part.host.com", true, "word characters inside a label before the last"},
    {"a@host.c-d", true, "hyphen inside the last label"},
    {"a@1.23", true, "digits are letters or digits everywhere"},
    {"a@host.c", false, "a one-character last label"},
    {"a@host", false, "at least one label ending in a dot is needed"},
    {"a@host..com", false, "a label must start with a letter or digit"},
    {"a@-host.com", false, "a label must start with a letter or digit"},
    {"a@host.com-", false, "the last label must end in a letter or digit"},
    {"a@host.-com", false, "the last label must start with a letter or digit"},
    {"a@host.c_m", false, "no underscore in the last label"},
    {"a@host.com.", false, "nothing after the last label"},
    {"a@", false, "empty domain"},
    {"a@host." + Letters(24), true, "a last label of 24 characters"},
    {"a@host." + Letters(25), false, "a last label of 25 characters"},
    {"a@host." + Letters(2), true, "a last label of 2 characters"},
    // Anchoring.
    {"a@b.co\n", true, "one line feed at the very end is tolerated"},
    {"kid@[10.0.0.1]\n", true, "also after a dotted quad"},
    {"a@b.co\n\n", false, "two line feeds"},
    {"a@b.co\r\n", false, "a carriage return is not a line end"},
    {"\na@b.co", false, "nothing may come first"},
    {" a@b.co", false, "leading space"},
    {"a@b.co ", false, "trailing space"},
    {"", false, "empty text"},
    // Word characters are Unicode-aware; the letter-or-digit classes are not.
    {"a\xc3\xa9" "b@host.com", true, "a letter with an accent is a word character"},
    {"a@b\xc3\xa9.com", true, "accented letter inside a label before the last"},
    {"\xc3\xa9" "a@host.com", false, "must start with an ASCII letter or digit"},
    {"a\xc3\xa9@host.com", false, "must end in an ASCII letter or digit"},
    {"a@host.c\xc3\xa9", false, "the last label is ASCII only"},
    {"a\xff" "b@host.com", false, "not valid UTF-8"},
};

TEST(RegexUtilsTest, EmailVerdicts) {
  for (const EmailCase& c : kCases) {
    // An expectation and not an assertion, so one wrong verdict does not hide those after it.
    EXPECT_EQ(RegexUtils::isValidEmail(c.text), c.valid) << '"' << c.text << "\": " << c.why;
  }
}

// Addresses longer than mail transport carries are refused outright; this
// also keeps texts that make the pattern backtrack heavily short.
TEST(RegexUtilsTest, EmailLengthLimit) {
  // The sum is 1 for the @, 60 and 60 for the labels, 1 for the dot between them and 4 for ".org".
  // With the 128 letters in front, the address is exactly 254 bytes, the longest accepted.
  const std::string domain = "@" + std::string(60, 'd') + "." + std::string(60, 'e') + ".org";  // 126 bytes
  const std::string at254 = std::string(128, 'a') + domain;
  ASSERT_EQ(at254.size(), 254u);
  EXPECT_TRUE(RegexUtils::isValidEmail(at254));
  // The tolerated line feed does not count towards the limit: this text has 255 bytes and passes.
  // One more letter in the address fails, with or without the line feed.
  EXPECT_TRUE(RegexUtils::isValidEmail(at254 + "\n"));
  EXPECT_FALSE(RegexUtils::isValidEmail("a" + at254));
  EXPECT_FALSE(RegexUtils::isValidEmail("a" + at254 + "\n"));
  // Long texts of the shape that backtracks most are rejected too.
  EXPECT_FALSE(RegexUtils::isValidEmail("a@" + std::string(3000, 'b') + "." + std::string(3000, 'c') + "!"));
  // This one is exactly 254 bytes: 2 for "a@", three labels of 83, two dots and the "!". The
  // length check lets it through, so the pattern itself has to reject it at the final "!", after
  // trying the ways to split the labels.
  EXPECT_FALSE(RegexUtils::isValidEmail("a@" + std::string(83, 'b') + "." + std::string(83, 'c') + "." +
                                        std::string(83, 'd') + "!"));
}

TEST(RegexUtilsTest, EmailTextMayHoldANulByteOnlyAsARejection) {
  const std::string text("a@b.co\0x", 8);
  EXPECT_FALSE(RegexUtils::isValidEmail(text));
}

TEST(RegexUtilsTest, RemoveNonAlphaNum) {
  EXPECT_EQ(RegexUtils::removeNonAlphaNum("A-b 3!"), "Ab3");
  // The underscore is removed too, although the address pattern counts it as a word character.
  EXPECT_EQ(RegexUtils::removeNonAlphaNum("_-.\n"), "");
  // The accented letter takes two bytes and both are dropped, so no half character is left behind.
  EXPECT_EQ(RegexUtils::removeNonAlphaNum("caf\xc3\xa9 9"), "caf9");
  // A byte that is not valid UTF-8 is dropped by itself, and the text after it is kept.
  EXPECT_EQ(RegexUtils::removeNonAlphaNum("\xff" "ok"), "ok");
}

}  // namespace
