#pragma once
// Protected key store: keeps small secret keys for this user, under an alias,
// outside every file the program writes. The desktop store is the Secret
// Service (the user's keyring, reached over D-Bus); where no Secret Service
// answers, a key file that only the user can read stands in, kept outside
// the data folder. Keys are read into memory only for the moment they are
// used, and they are never logged.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Key bytes that are wiped when they go out of scope.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  SecretBytes(const SecretBytes& other) : bytes_(other.bytes_) {}
  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) { other.Wipe(); }
  SecretBytes& operator=(SecretBytes other) noexcept {
    Wipe();
    bytes_.swap(other.bytes_);
    return *this;
  }
  ~SecretBytes() { Wipe(); }
  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  bool operator==(const SecretBytes& o) const { return bytes_ == o.bytes_; }

 private:
  void Wipe();
  std::vector<uint8_t> bytes_;
};

// The answer of a key lookup: the key, or the reason there is none.
struct KeyLookup {
  std::optional<SecretBytes> key;
  std::string error;  // empty with a key; says why otherwise (never key bytes)
  bool missing = false;  // the store answered and holds no key under the alias
};

class KeyStore {
 public:
  static constexpr size_t kKeySize = 32;
  virtual ~KeyStore() = default;
  // Which store this is, for the log ("Secret Service", "key file in DIR").
  virtual std::string Describe() const = 0;
  // The key kept under alias, if there is one.
  virtual KeyLookup Find(const std::string& alias) = 0;
  // The key kept under alias; a fresh random key is made and kept first
  // when there is none.
  virtual KeyLookup FindOrCreate(const std::string& alias) = 0;
};

// Random bytes from the system's cryptographic source (empty on failure).
std::vector<uint8_t> RandomBytes(size_t count);

// A store of one file per alias in dir (created 0700), each file 0600 and
// owned by this user. A key file that others can read, or that belongs to
// someone else, is refused; FindOrCreate then replaces it with a new key.
std::unique_ptr<KeyStore> MakeKeyFileStore(std::string dir);

// The folder of the fallback key files: $XDG_CONFIG_HOME/marblemoor/keys,
// or ~/.config/marblemoor/keys.
std::string DefaultKeyFileFolder();

// The Secret Service of this session, through libsecret. Available() asks
// the service once (bounded by a timeout) whether it answers.
class SecretServiceStore : public KeyStore {
 public:
  virtual bool Available(std::string* whyNot) = 0;
};
std::unique_ptr<SecretServiceStore> MakeSecretServiceStore(double timeoutSeconds = 5);

// The store this program uses: the Secret Service when it answers, else the
// key file store. Which one is decided on first use and written to the log
// once ("Sign-in key store: ...").
std::shared_ptr<KeyStore> MakeDesktopKeyStore(std::string keyFileFolder = DefaultKeyFileFolder());

}  // namespace platform
