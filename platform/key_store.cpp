/*
 * Supplies the parts the key stores share (wiping, random bytes, the default folder) and a store
 * that forwards to one of two backends. The first lookup picks the backend, and that choice stays
 * for the life of the object.
 */
#include "platform/key_store.h"

#include <cstdlib>
#include <mutex>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "platform/log.h"

namespace platform {

void SecretBytes::Wipe() {
  // OPENSSL_cleanse is not optimised away, as a plain memset before freeing could be.
  if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
  bytes_.clear();
}

std::vector<uint8_t> RandomBytes(size_t count) {
  std::vector<uint8_t> out(count);
  // Callers must compare the size, since failure gives an empty vector.
  if (count && RAND_bytes(out.data(), static_cast<int>(count)) != 1) return {};
  return out;
}

std::string DefaultKeyFileFolder() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/marblemoor/keys";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/marblemoor/keys";
  return "marblemoor-keys";
}

namespace {

// Chooses between the Secret Service and the key files on first use.
class DesktopKeyStore : public KeyStore {
 public:
  explicit DesktopKeyStore(std::string folder) : folder_(std::move(folder)) {}

  std::string Describe() const override {
    // Asking for the description does not trigger the choice.
    std::lock_guard lock(mu_);
    return chosen_ ? chosen_->Describe() : "not chosen yet";
  }
  KeyLookup Find(const std::string& alias) override { return Chosen().Find(alias); }
  KeyLookup FindOrCreate(const std::string& alias) override { return Chosen().FindOrCreate(alias); }

 private:
  KeyStore& Chosen() {
    // Held while the service is asked, so simultaneous first lookups end up with one backend.
    std::lock_guard lock(mu_);
    if (!chosen_) {
      auto service = MakeSecretServiceStore();
      std::string why;
      if (service->Available(&why)) {
        chosen_ = std::move(service);
        Log::Info("Sign-in key store: " + chosen_->Describe());
      } else {
        chosen_ = MakeKeyFileStore(folder_);
        Log::Info("Sign-in key store: " + chosen_->Describe() + " (no Secret Service: " + why + ")");
      }
    }
    // The reference stays valid after the lock is released because chosen_ is not replaced once
    // set.
    return *chosen_;
  }

  std::string folder_;
  mutable std::mutex mu_;
  std::unique_ptr<KeyStore> chosen_;
};

}  // namespace

std::shared_ptr<KeyStore> MakeDesktopKeyStore(std::string keyFileFolder) {
  return std::make_shared<DesktopKeyStore>(std::move(keyFileFolder));
}

}  // namespace platform
