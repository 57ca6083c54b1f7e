/*
 * Checks base64 both ways against known pairs, then the texts that the decoder must refuse.
 */
#include <gtest/gtest.h>

#include "shell/base64.h"

namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  // The explicit length 3 keeps the zero byte, which would otherwise end the string at once.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\xfe", 3), "AP/+"}};
  for (const auto& [plain, text] : cases) {
    EXPECT_EQ(Lumora::UI::Base64Encode(plain), text);
    EXPECT_EQ(Lumora::UI::Base64Decode(text), plain) << text;
  }
  // Line breaks and blanks are skipped.
  EXPECT_EQ(Lumora::UI::Base64Decode("Zm9v\r\nYmFy "), "foobar");
}

TEST(Base64, RefusesTextsThatAreNotBase64) {
  // "Zh==" is refused because its unused low bits are not zero, unlike those of "Zg==".
  for (const char* bad : {"Zg", "Zg=", "Z===", "=Zg=", "Zg==Zg==", "Zm9v!", "Zh==", "Zm9=", "Zm9vY", "Zg=a"})
    EXPECT_FALSE(Lumora::UI::Base64Decode(bad)) << bad;
}

}  // namespace
