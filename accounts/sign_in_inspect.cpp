/*
 * Hands the key store to Encryption, lets SignInFile read the file, and turns the result into
 * printed lines and a return code. The path and the user name go through Printable before they
 * reach a stream.
 */
#include "accounts/sign_in_inspect.h"

#include "accounts/encryption.h"
#include "accounts/sign_in_file.h"

namespace Marblemoor {

namespace {
// Control characters of a name would let the file write to the terminal.
std::string Printable(const std::string& s) {
  // A tab (0x09) becomes the four characters \x09. Bytes from 0x80 up pass unchanged, so UTF-8
  // names stay legible; with a signed char they could be negative and fall under the 0x20 test.
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}
}  // namespace

int InspectSignInFile(const std::string& path, std::ostream& out, std::ostream& err,
                      std::shared_ptr<platform::KeyStore> keyStore) {
  // Must come before Read, so that a protected record is opened with the caller's key store.
  Encryption::SetKeyStore(std::move(keyStore));
  SignInRead read = SignInFile::Read(path);
  if (read.status == SignInRead::Status::Missing) {
    err << "marblemoor: " << Printable(path) << ": no such file\n";
    return 1;
  }
  if (read.status == SignInRead::Status::Unreadable) {
    err << "marblemoor: " << Printable(path) << ": " << read.error << "\n";
    return 1;
  }
  out << "form: " << (read.form == SignInForm::Protected ? "protected" : "legacy") << "\n";
  out << "username: " << (read.data.username ? Printable(*read.data.username) : "(none)") << "\n";
  out << "loadOnStart: " << (read.data.loadOnStart ? "true" : "false") << "\n";
  return 0;
}

}  // namespace Marblemoor
