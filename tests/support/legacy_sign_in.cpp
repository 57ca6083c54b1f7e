/*
 * Builds a remembered sign-in file as one string of NRBF records: header, library, the class
 * record with its member names and values, any referenced strings, and the end byte.
 * LegacySignInFile joins the pieces from the nrbf namespace and takes the password's text from
 * LegacyPasswordText, which frames and salts the password and has LegacyCipherText encrypt it.
 * Lead and salt are random, so that text differs from call to call.
 */
#include "tests/support/legacy_sign_in.h"

#include <map>
#include <random>
#include <stdexcept>

#include <openssl/rand.h>

#include "accounts/aes_cipher.h"
#include "accounts/encryption.h"
#include "accounts/local_data_util.h"
#include "accounts/utf8_text.h"
#include "shell/base64.h"

namespace testsupport {

namespace nrbf {
// Little-endian whatever the host: 1 gives 01 00 00 00 and -1 gives FF FF FF FF.
std::string Int32(int32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return out;
}
// The length goes first, seven bits a byte from the low end, with the high bit set while more
// follow: 200 bytes give C8 01, and an empty string gives a single 00.
std::string Lps(const std::string& s) {
  std::string out;
  uint32_t n = static_cast<uint32_t>(s.size());
  do {
    uint8_t b = n & 0x7F;
    n >>= 7;
    if (n) b |= 0x80;
    out += static_cast<char>(b);
  } while (n);
  return out + s;
}
std::string Header(int32_t rootId) { return std::string(1, '\0') + Int32(rootId) + Int32(-1) + Int32(1) + Int32(0); }
std::string Library(int32_t id) {
  return std::string(1, '\x0c') + Int32(id) + Lps("Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
}
}  // namespace nrbf

namespace {
std::string RandomBytes(size_t n) {
  std::string out(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("no random bytes");
  return out;
}

// 32 random letters, digits and symbols.
std::string Lead() {
  static const std::string chars =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*()-_=+[]{};:,.<>?/|~";
  std::string out;
  for (unsigned char b : RandomBytes(32)) out += chars[b % chars.size()];
  return out;
}

// The UTF-8 decoding of 32 random non-zero bytes.
std::u32string Salt() {
  std::string bytes = RandomBytes(32);
  for (char& c : bytes)
    if (c == '\0') c = '\x01';
  return Marblemoor::DecodeUtf8(bytes);
}
}  // namespace

std::string LegacyCipherText(const std::string& plaintext, const std::string& username) {
  auto sealed = Marblemoor::Aes::EncryptEcb(Marblemoor::LocalDataUtil::GenerateKey(username), plaintext);
  if (!sealed) throw std::runtime_error("the legacy key of this user name is not 32 bytes");
  return Lumora::UI::Base64Encode(*sealed);
}

std::string LegacyPasswordText(const std::string& password, const std::string& username) {
  // The count written below is of decoded characters and can differ from the 32 random bytes. It
  // tells a reader how much to cut off the end, as nothing else marks where the password stops.
  const std::u32string salt = Salt();
  std::string framed = Lead() + std::string(Marblemoor::Encryption::kLegacyMarker) + "{" +
                       std::to_string(salt.size()) + "}" + password + Marblemoor::EncodeUtf8(salt);
  return LegacyCipherText(framed, username);
}

std::string LegacySignInFile(const std::optional<std::string>& username, const std::optional<std::string>& password,
                             bool loadOnStart, const LegacyLayout& layout) {
  using namespace nrbf;
  std::optional<std::string> secret;
  if (password) secret = LegacyPasswordText(*password, username.value_or(""));
  if (layout.passwordText) secret = layout.passwordText;
  std::map<std::string, std::optional<std::string>> strings = {{"username", username}, {"password", secret}};

  std::string out = Header() + Library();
  out += static_cast<char>(layout.typed ? 5 : 3);
  out += Int32(1) + Lps(layout.className) + Int32(static_cast<int32_t>(layout.order.size()));
  for (const auto& name : layout.order) out += Lps(layout.backingFields ? "<" + name + ">k__BackingField" : name);
  // The type bytes of all members come before the extra type data, hence two loops; a string
  // member has no extra data.
  if (layout.typed) {
    for (const auto& name : layout.order) out += static_cast<char>(name == "loadOnStart" ? 0 : 1);
    for (const auto& name : layout.order)
      if (name == "loadOnStart") out += '\x01';  // Boolean
  }
  out += Int32(2);  // library id
  std::string later;
  int32_t nextId = 3;
  for (const auto& name : layout.order) {
    if (name == "loadOnStart") {
      if (!layout.typed) out += "\x08\x01";  // MemberPrimitiveTyped Boolean
      out += static_cast<char>(loadOnStart ? 1 : 0);
      continue;
    }
    const auto& value = strings.at(name);
    if (!value) {
      out += '\x0a';
      continue;
    }
    // 1 is the object and 2 the library, so strings start at 3; a null takes no id.
    const int32_t id = nextId++;
    std::string record = std::string(1, '\x06') + Int32(id) + Lps(*value);
    if (layout.referencedStrings) {
      // The reference holds the member's place, while the string record waits in later and goes
      // out behind the object, ahead of the end byte.
      out += '\x09' + Int32(id);
      later += record;
    } else {
      out += record;
    }
  }
  return out + later + '\x0b' + layout.trailing;
}

}  // namespace testsupport
