// The fallback key store: one key file per alias, readable by this user only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/key_store.h"
#include "platform/log.h"

namespace platform {

namespace {

// The alias becomes part of a file name, so slashes and a leading dot are refused; this keeps the
// path directly inside dir_.
bool ValidAlias(const std::string& alias) {
  if (alias.empty() || alias.size() > 64 || alias[0] == '.') return false;
  for (char c : alias)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// mkdir -p with 0700 for the folders it makes.
bool MakeFolders(const std::string& dir, std::string* error) {
  std::string path;
  size_t pos = 0;
  while (pos != std::string::npos) {
    // Searching from pos + 1 steps over a leading slash: "/a/b" gives "/a", then "/a/b". On the
    // last round pos is npos, so substr takes the whole string and the loop ends.
    pos = dir.find('/', pos + 1);
    path = dir.substr(0, pos);
    if (path.empty()) continue;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = Errno(("cannot make " + path).c_str());
      return false;
    }
  }
  return true;
}

// Write may take only part of the buffer, so this goes on from where it stopped until all n bytes
// are out.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

class KeyFileStore : public KeyStore {
 public:
  explicit KeyFileStore(std::string dir) : dir_(std::move(dir)) {}

  std::string Describe() const override { return "key file in " + dir_; }

  KeyLookup Find(const std::string& alias) override {
    KeyLookup out;
    if (!ValidAlias(alias)) {
      out.error = "not a usable key alias";
      return out;
    }
    Read(PathOf(alias), out);
    return out;
  }

  // Writes the new key to a temporary file, syncs it and only then gives it its final name, so a
  // reader does not find a half-written key under that name.
  KeyLookup FindOrCreate(const std::string& alias) override {
    KeyLookup found = Find(alias);
    // Only a missing or a refused file leads to a new key. Other failures, such as a denied open,
    // are returned as they are, because a good key may still be there.
    if (found.key || (!found.missing && !refusedFile_)) return found;
    const bool replace = refusedFile_;
    KeyLookup out;
    const std::string path = PathOf(alias);
    if (!MakeFolders(dir_, &out.error)) return out;
    std::vector<uint8_t> key = RandomBytes(kKeySize);
    if (key.size() != kKeySize) {
      out.error = "no random bytes for a new key";
      return out;
    }
    const std::string tmp = path + ".new-" + std::to_string(getpid());
    // O_EXCL makes the open fail if the name is already taken, even by a symbolic link.
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      out.error = Errno(("cannot create " + tmp).c_str());
      return out;
    }
    bool ok = WriteAll(fd, key.data(), key.size()) && fsync(fd) == 0;
    close(fd);
    if (ok) {
      if (replace) {
        // Rename swaps the refused file for the new one in a single step; if the path is a
        // symbolic link, the link is replaced and not its target.
        ok = rename(tmp.c_str(), path.c_str()) == 0;
        if (ok) Log::Warning("The key file " + path + " could be read by others or was not this user's; a new key replaces it");
      } else {
        // link() creates the file only if no other process made one first.
        ok = link(tmp.c_str(), path.c_str()) == 0;
        if (!ok && errno == EEXIST) {
          unlink(tmp.c_str());
          // Another process stored its key first, so that key is returned and the one made here is
          // dropped.
          return Find(alias);
        }
      }
    }
    if (!ok) out.error = Errno(("cannot store the key in " + path).c_str());
    // After link the file has two names and this removes the temporary one; after a successful
    // rename there is nothing left to remove.
    unlink(tmp.c_str());
    if (!ok) return out;
    // Syncing the folder makes the new name itself last through a crash. This is best effort: the
    // key is returned even if it fails.
    if (int d = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
      fsync(d);
      close(d);
    }
    out.key = SecretBytes(std::move(key));
    return out;
  }

 private:
  std::string PathOf(const std::string& alias) const { return dir_ + "/" + alias + ".key"; }

  void Read(const std::string& path, KeyLookup& out) {
    // Reset on each read, since FindOrCreate relies on the flag describing the lookup it has just
    // made.
    refusedFile_ = false;
    // O_NOFOLLOW makes the open fail with ELOOP when the last part of the path is a symbolic link.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) {
        out.missing = true;
        out.error = "no key file " + path;
      } else {
        out.error = Errno(("cannot open " + path).c_str());
        refusedFile_ = errno == ELOOP;
      }
      return;
    }
    struct stat st {};
    std::vector<uint8_t> key(kKeySize);
    // The checks use the open descriptor, not the path, so they concern the same file that is then
    // read.
    if (fstat(fd, &st) != 0) {
      out.error = Errno(("cannot examine " + path).c_str());
    } else if (!S_ISREG(st.st_mode)) {
      out.error = path + " is not a regular file";
      refusedFile_ = true;
    } else if (st.st_uid != geteuid()) {
      out.error = path + " belongs to another user";
      refusedFile_ = true;
    } else if (st.st_mode & 077) {
      // 077 covers all group and other bits: mode 0600 passes, 0640 is refused.
      out.error = path + " can be read or written by other users";
      refusedFile_ = true;
    } else if (st.st_size != static_cast<off_t>(kKeySize) || read(fd, key.data(), kKeySize) != static_cast<ssize_t>(kKeySize)) {
      out.error = path + " does not hold a key of " + std::to_string(kKeySize) + " bytes";
      refusedFile_ = true;
    } else {
      out.key = SecretBytes(std::move(key));
    }
    close(fd);
  }

  std::string dir_;
  bool refusedFile_ = false;
};

}  // namespace

std::unique_ptr<KeyStore> MakeKeyFileStore(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // Trailing slashes are gone by now, but a lone "/" is kept as the root folder.
  return std::make_unique<KeyFileStore>(std::move(dir));
}

}  // namespace platform
