#pragma once
// Makes remembered sign-in files the way earlier releases wrote them: an
// MS-NRBF stream of one LocalData object whose password is the Base64 text
// of the AES-256-ECB encryption of a framed, salted text. The layout knobs
// cover what such writers produced (member order, strings inline or by
// reference, with or without member type information).
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct LegacyLayout {
  std::vector<std::string> order = {"username", "password", "loadOnStart"};
  bool typed = true;              // ClassWithMembersAndTypes, else ClassWithMembers
  bool referencedStrings = false;  // strings after the object, reached by MemberReference
  bool backingFields = false;     // "<username>k__BackingField" member names
  std::string className = "LocalData";
  std::string trailing;           // bytes after the message end
  std::optional<std::string> passwordText;  // written instead of the password's legacy text
};

// The legacy password text for a password under the key of username.
std::string LegacyPasswordText(const std::string& password, const std::string& username);
// The legacy password text of a plaintext as given (no framing added).
std::string LegacyCipherText(const std::string& plaintext, const std::string& username);

// The file's bytes. A missing name or password is written as a null.
std::string LegacySignInFile(const std::optional<std::string>& username, const std::optional<std::string>& password,
                             bool loadOnStart, const LegacyLayout& layout = {});

// NRBF pieces for hand-made streams in tests.
namespace nrbf {
std::string Int32(int32_t v);
std::string Lps(const std::string& s);  // length-prefixed string
std::string Header(int32_t rootId = 1);
std::string Library(int32_t id = 2);
}  // namespace nrbf

}  // namespace testsupport
