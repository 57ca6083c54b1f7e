// key-store-probe: uses the Secret Service of the current D-Bus session the
// way the game does, for tests that run it in a private session.
//   key-store-probe find|create ALIAS     prints "missing" or a fingerprint
//   key-store-probe protect FILE USER PW  writes a protected sign-in file
//   key-store-probe read FILE             prints the file's user name
//   key-store-probe wait-ready            waits (up to 20 s) until the daemon
//                                         answers lookups; prints "ready"
// The fingerprint is a SHA-256 of the key, never the key.
#include <chrono>
#include <iostream>
#include <thread>

#include <openssl/sha.h>

#include "accounts/encryption.h"
#include "accounts/sign_in_file.h"
#include "platform/key_store.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string cmd = argv[1];
  std::shared_ptr<platform::SecretServiceStore> store = platform::MakeSecretServiceStore(10);
  std::string why;
  if (cmd == "wait-ready") {
    // A daemon that has just written its login keyring may not answer on
    // the bus yet; the steps after this one need it answering. It announces
    // nothing when it starts to, so this polls.
    platform::KeyLookup k;
    for (int i = 0; i < 200; ++i) {
      k = store->Find("availability-probe");
      if (k.key || k.missing) {
        std::cout << "ready\n";
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::cout << "not ready: " << k.error << "\n";
    return 1;
  }
  if (!store->Available(&why)) {
    std::cout << "unavailable: " << why << "\n";
    return 3;
  }
  if (argc < 3) return 2;
  if (cmd == "find" || cmd == "create") {
    platform::KeyLookup k = cmd == "find" ? store->Find(argv[2]) : store->FindOrCreate(argv[2]);
    // A keyring daemon just started may not have published its login
    // keyring yet: a creation tries again for a few seconds (polling: the
    // daemon announces nothing when it has).
    for (int i = 0; cmd == "create" && !k.key && !k.missing && k.error.find("does not exist") != std::string::npos && i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      k = store->FindOrCreate(argv[2]);
    }
    if (k.missing) {
      std::cout << "missing\n";
      return 0;
    }
    if (!k.key) {
      std::cout << "error: " << k.error << "\n";
      return 1;
    }
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(k.key->data(), k.key->size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string print;
    for (int i = 0; i < 8; ++i) (print += hex[digest[i] >> 4]) += hex[digest[i] & 15];
    std::cout << "key " << print << " size " << k.key->size() << "\n";
    return 0;
  }
  Marblemoor::Encryption::SetKeyStore(store);
  if (cmd == "protect" && argc == 5) {
    auto pw = Marblemoor::Encryption::Encrypt(argv[4], &why);
    if (!pw || !Marblemoor::SignInFile::Write(argv[2], {std::string(argv[3]), *pw, true}, &why)) {
      std::cout << "error: " << why << "\n";
      return 1;
    }
    std::cout << "written\n";
    return 0;
  }
  if (cmd == "read") {
    Marblemoor::SignInRead r = Marblemoor::SignInFile::Read(argv[2]);
    if (r.status != Marblemoor::SignInRead::Status::Read) {
      std::cout << "unreadable: " << r.error << "\n";
      return 1;
    }
    std::cout << "user " << r.data.username.value_or("") << "\n";
    return 0;
  }
  return 2;
}
