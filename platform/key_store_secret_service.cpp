// The Secret Service backend of the key store (libsecret over D-Bus). Keys
// are kept as hex text under the schema "org.marblemoor.Key" with the
// attribute "alias", in the user's default keyring.
#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <openssl/crypto.h>

#include "platform/key_store.h"

namespace platform {

namespace {

// The static gives libsecret one schema at a fixed address for the life of the program. The null
// name ends the attribute list.
const SecretSchema* Schema() {
  static const SecretSchema schema = {
      "org.marblemoor.Key",
      SECRET_SCHEMA_NONE,
      {{"alias", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Cancels a D-Bus call that takes longer than the timeout (a keyring that
// waits for an unlock prompt nobody can answer).
class Deadline {
 public:
  // The thread starts in the constructor body, when all members already exist. It sleeps until the
  // destructor sets done_ or the time runs out, and cancels only in the second case.
  explicit Deadline(double seconds) : cancellable_(g_cancellable_new()) {
    thread_ = std::thread([this, seconds] {
      std::unique_lock lock(mu_);
      // The predicate covers spurious wakeups and also a destructor that set done_ before this
      // wait began.
      if (!cv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return done_; }))
        g_cancellable_cancel(cancellable_);
    });
  }
  ~Deadline() {
    {
      // Setting done_ under the lock keeps the wakeup from falling between the thread's check and
      // its sleep, which would stall join() for the rest of the timeout.
      std::lock_guard lock(mu_);
      done_ = true;
    }
    cv_.notify_all();
    // The join must come before the unref, because the thread may still be cancelling the object.
    thread_.join();
    g_object_unref(cancellable_);
  }
  GCancellable* get() const { return cancellable_; }

 private:
  GCancellable* cancellable_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

// Takes ownership of the error, which may be null. The cancellable is asked first, so a timeout
// gets its own text instead of the library's message; call this while the Deadline still lives.
std::string TakeError(GError* error, GCancellable* cancellable) {
  std::string text = g_cancellable_is_cancelled(cancellable) ? "the Secret Service did not answer in time"
                                                             : (error && error->message ? error->message : "unknown error");
  if (error) g_error_free(error);
  return text;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// Reads what ToHex writes, lower case only: "3c" gives 3 * 16 + 12 = 60. Empty text succeeds with
// no bytes, so the caller has to check the size. On failure the bytes decoded so far stay in out.
bool FromHex(const char* text, std::vector<uint8_t>& out) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  out.clear();
  for (const char* p = text; *p; p += 2) {
    int hi = nibble(p[0]);
    // With an odd length p[1] is the terminator; failing here keeps p += 2 from stepping past it.
    int lo = p[1] ? nibble(p[1]) : -1;
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

class SecretService : public SecretServiceStore {
 public:
  explicit SecretService(double timeout) : timeout_(timeout) {}

  std::string Describe() const override { return "Secret Service"; }

  // Looks up a probe alias once and keeps the answer for the life of this store. A missing key
  // counts as available, since the service did reply. The first call can block for as long as the
  // timeout.
  bool Available(std::string* whyNot) override {
    if (!checked_) {
      checked_ = true;
      KeyLookup probe = Find("availability-probe");
      available_ = probe.key || probe.missing;
      why_ = probe.error;
    }
    if (!available_ && whyNot) *whyNot = why_;
    return available_;
  }

  // Sets missing only when the service answered that there is no such item; timeouts, D-Bus errors
  // and damaged keys set only the error. FindOrCreate depends on that difference.
  KeyLookup Find(const std::string& alias) override {
    KeyLookup out;
    Deadline deadline(timeout_);
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(Schema(), deadline.get(), &error, "alias", alias.c_str(), nullptr);
    if (error || !secret) {
      if (secret) secret_password_free(secret);
      if (!error) {
        out.missing = true;
        out.error = "no key under this alias";
      } else {
        out.error = TakeError(error, deadline.get());
      }
      return out;
    }
    std::vector<uint8_t> key;
    const bool ok = FromHex(secret, key) && key.size() == kKeySize;
    secret_password_free(secret);
    if (!ok) {
      SecretBytes wipe(std::move(key));
      out.error = "the keyring holds a damaged key under this alias";
      return out;
    }
    out.key = SecretBytes(std::move(key));
    return out;
  }

  KeyLookup FindOrCreate(const std::string& alias) override {
    KeyLookup found = Find(alias);
    // Only a key known to be missing is created. Going on after a timeout or a damaged key could
    // replace an existing item, because libsecret updates an item whose attributes match.
    if (!found.missing) return found;
    KeyLookup out;
    std::vector<uint8_t> key = RandomBytes(kKeySize);
    if (key.size() != kKeySize) {
      out.error = "no random bytes for a new key";
      return out;
    }
    std::string hex = ToHex(key);
    Deadline deadline(timeout_);
    GError* error = nullptr;
    const std::string label = "Marblemoor key (" + alias + ")";
    gboolean stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), hex.c_str(),
                                                 deadline.get(), &error, "alias", alias.c_str(), nullptr);
    // Clears the hex text before the result is looked at, so both outcomes pass through it.
    OPENSSL_cleanse(hex.data(), hex.size());
    if (!stored || error) {
      SecretBytes wipe(std::move(key));
      out.error = TakeError(error, deadline.get());
      return out;
    }
    // Hand out what the keyring now holds under the alias.
    return Find(alias);
  }

 private:
  double timeout_;
  bool checked_ = false;
  bool available_ = false;
  std::string why_;
};

}  // namespace

std::unique_ptr<SecretServiceStore> MakeSecretServiceStore(double timeoutSeconds) {
  return std::make_unique<SecretService>(timeoutSeconds);
}

}  // namespace platform
