// key-store-probe: uses the Secret Service of the current D-Bus session the
// way the game does, for tests that run it in a private session.
//   key-store-probe find|create ALIAS     prints "missing" or a fingerprint
//   key-store-probe protect FILE USER PW  writes a protected sign-in file
//   key-store-probe read FILE             prints the file's user name
//   key-store-probe wait-ready            waits (up to 20 s) until the daemon
//                                         serves a default collection; "ready"
// The fingerprint is a SHA-256 of the key, never the key.
#include <iostream>

#include <gio/gio.h>
#include <openssl/sha.h>

#include "accounts/encryption.h"
#include "accounts/sign_in_file.h"
#include "platform/key_store.h"

namespace {

constexpr const char* kService = "org.freedesktop.secrets";

// True when the Secret Service is on the bus and names a default
// collection (asked without starting a daemon).
bool HasDefaultCollection(GDBusConnection* bus) {
  GVariant* answer = g_dbus_connection_call_sync(
      bus, kService, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias",
      g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr);
  if (!answer) return false;
  const gchar* path = nullptr;
  g_variant_get(answer, "(&o)", &path);
  const bool found = path && std::string(path) != "/";
  g_variant_unref(answer);
  return found;
}

// Waits until a just-started keyring daemon serves its default collection:
// checked again whenever the bus says the service's name changed owner or
// the service signals anything, for at most `seconds`.
bool WaitForDefaultCollection(unsigned seconds, std::string& why) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    why = error ? error->message : "no session bus";
    if (error) g_error_free(error);
    return false;
  }
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);  // the subscriptions below deliver here
  bool woken = false, late = false;
  auto wake = +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer flag) {
    *static_cast<bool*>(flag) = true;
  };
  const guint owner = g_dbus_connection_signal_subscribe(bus, "org.freedesktop.DBus", "org.freedesktop.DBus",
                                                         "NameOwnerChanged", "/org/freedesktop/DBus", kService,
                                                         G_DBUS_SIGNAL_FLAGS_NONE, wake, &woken, nullptr);
  const guint service = g_dbus_connection_signal_subscribe(bus, kService, nullptr, nullptr, nullptr, nullptr,
                                                           G_DBUS_SIGNAL_FLAGS_NONE, wake, &woken, nullptr);
  GSource* bound = g_timeout_source_new_seconds(seconds);
  g_source_set_callback(
      bound, +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &late, nullptr);
  g_source_attach(bound, context);
  bool ready = false;
  while (!(ready = HasDefaultCollection(bus)) && !late) {
    woken = false;
    while (!woken && !late) g_main_context_iteration(context, TRUE);
  }
  if (!ready) why = "the Secret Service named no default collection within " + std::to_string(seconds) + " s";
  g_source_destroy(bound);
  g_source_unref(bound);
  g_dbus_connection_signal_unsubscribe(bus, owner);
  g_dbus_connection_signal_unsubscribe(bus, service);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  g_object_unref(bus);
  return ready;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string cmd = argv[1];
  std::shared_ptr<platform::SecretServiceStore> store = platform::MakeSecretServiceStore(10);
  std::string why;
  if (cmd == "wait-ready") {
    if (!WaitForDefaultCollection(20, why)) {
      std::cout << "not ready: " << why << "\n";
      return 1;
    }
    std::cout << "ready\n";
    return 0;
  }
  if (!store->Available(&why)) {
    std::cout << "unavailable: " << why << "\n";
    return 3;
  }
  if (argc < 3) return 2;
  if (cmd == "find" || cmd == "create") {
    platform::KeyLookup k = cmd == "find" ? store->Find(argv[2]) : store->FindOrCreate(argv[2]);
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
