#pragma once
// The remembered sign-in file ("playerInfo.dat" in the data folder).
//
// Protected form (written by this program): the 8 bytes "MMSIGNIN", a form
// version byte (1), then the record sealed under the sign-in key
// (Encryption::Seal with the first 9 bytes as associated data): a 12-byte
// nonce, the ciphertext of the record as JSON {"username", "password",
// "loadOnStart"} whose password is itself in protected form, and the
// 16-byte tag. Changing any byte makes the file unreadable.
//
// Legacy form (earlier releases; read only): an MS-NRBF stream holding one
// LocalData object.
#include <string>
#include <string_view>

#include "accounts/local_data.h"

namespace Marblemoor {

enum class SignInForm { Protected, Legacy };

struct SignInRead {
  enum class Status { Missing, Unreadable, Read };
  Status status = Status::Missing;
  SignInForm form = SignInForm::Protected;
  LocalData data;
  std::string error;  // why the file cannot be read
};

struct SignInFile {
  static constexpr std::string_view kMagic = "MMSIGNIN";
  static constexpr unsigned char kVersion = 1;
  static constexpr size_t kMaxBytes = 64 * 1024;
  static constexpr const char* kFileName = "playerInfo.dat";

  static SignInRead Read(const std::string& path);
  // Writes the record in the protected form, replacing the file atomically
  // (a temporary file beside it, flushed, then renamed over it), so a crash
  // leaves either the old record or the new one.
  static bool Write(const std::string& path, const LocalData& data, std::string* error);
  // The form of a file's bytes, judged from its first bytes.
  static SignInRead Parse(std::string_view bytes);
};

}  // namespace Marblemoor
