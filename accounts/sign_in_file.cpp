/*
 * Keeps one sign-in record on disk. Write turns it into JSON, seals that and puts the magic and a
 * version byte in front. Read loads the file within a size cap and leaves the judgement to Parse,
 * which picks the form from the first bytes: the magic for the protected form, a zero byte for the
 * legacy one. Write produces only the protected form, so a legacy record changes form once its
 * data is written again.
 */
#include "accounts/sign_in_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "accounts/encryption.h"
#include "accounts/legacy_local_data.h"

namespace Marblemoor {

namespace {
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// Stands in front of the sealed bytes and is also handed to both Seal and Open, so changing it
// affects records already on disk.
std::string Header() {
  std::string h(SignInFile::kMagic);
  h += static_cast<char>(SignInFile::kVersion);
  return h;
}

SignInRead Unreadable(std::string why) {
  SignInRead r;
  r.status = SignInRead::Status::Unreadable;
  r.error = std::move(why);
  return r;
}
}  // namespace

SignInRead SignInFile::Parse(std::string_view bytes) {
  if (bytes.size() > kMaxBytes) return Unreadable("the file is larger than a sign-in record can be");
  if (bytes.substr(0, kMagic.size()) == kMagic) {
    if (bytes.size() <= kMagic.size()) return Unreadable("the protected record is cut short");
    const unsigned version = static_cast<unsigned char>(bytes[kMagic.size()]);
    if (version != kVersion)
      return Unreadable("the record is in protected form version " + std::to_string(version) +
                        ", which this program does not know");
    std::string why;
    auto plain = Encryption::Open(bytes.substr(kMagic.size() + 1), Header(), &why);
    if (!plain) return Unreadable("the protected record cannot be opened: " + why);
    // With exceptions turned off, bad JSON gives a discarded value, which fails the is_object test
    // below.
    auto doc = nlohmann::json::parse(*plain, nullptr, false);
    // A missing or null key is accepted and leaves the field empty; a value of another type fails.
    auto text = [&](const char* key, std::optional<std::string>& into) {
      auto it = doc.find(key);
      if (it == doc.end() || it->is_null()) return true;
      if (!it->is_string()) return false;
      into = it->get<std::string>();
      return true;
    };
    SignInRead r;
    r.status = SignInRead::Status::Read;
    r.form = SignInForm::Protected;
    auto flag = doc.is_object() ? doc.find("loadOnStart") : doc.end();
    // is_object comes first so that fields are looked up only in an object. Unlike the name and
    // password, loadOnStart has to be present.
    if (!doc.is_object() || !text("username", r.data.username) || !text("password", r.data.password) ||
        flag == doc.end() || !flag->is_boolean())
      return Unreadable("the protected record is not a sign-in record");
    r.data.loadOnStart = flag->get<bool>();
    return r;
  }
  if (!bytes.empty() && bytes[0] == '\0') {
    LegacyRead legacy = ReadLegacyLocalData(bytes);
    if (!legacy.ok) return Unreadable("the legacy record cannot be read: " + legacy.error);
    SignInRead r;
    r.status = SignInRead::Status::Read;
    r.form = SignInForm::Legacy;
    r.data = std::move(legacy.data);
    return r;
  }
  return Unreadable("the file is not a sign-in record");
}

SignInRead SignInFile::Read(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is an ordinary case, so it doesn't go through Unreadable.
    if (errno == ENOENT) return SignInRead{};
    return Unreadable(Errno("cannot open the file"));
  }
  struct stat st {};
  // Asked of the open descriptor, so the answer is about the very file that is read below.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Unreadable("the file is not a regular file");
  }
  if (st.st_size > static_cast<off_t>(kMaxBytes)) {
    close(fd);
    return Unreadable("the file is larger than a sign-in record can be");
  }
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  // One read may return less than asked for. An early end or an error stops the loop, and Parse
  // judges what arrived.
  while (got < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  // Drops the zero filler after a short read: with 100 bytes expected and 60 read, Parse sees 60.
  bytes.resize(got);
  return Parse(bytes);
}

bool SignInFile::Write(const std::string& path, const LocalData& data, std::string* error) {
  nlohmann::json doc = nlohmann::json::object();
  // An empty field is stored as null, which Parse turns back into an empty field.
  doc["username"] = data.username ? nlohmann::json(*data.username) : nlohmann::json();
  doc["password"] = data.password ? nlohmann::json(*data.password) : nlohmann::json();
  doc["loadOnStart"] = data.loadOnStart;
  std::string why;
  const std::string header = Header();
  // Text that isn't valid UTF-8 gets replacement characters; the default handler would throw.
  auto sealed = Encryption::Seal(doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), header, &why);
  if (!sealed) {
    if (error) *error = why;
    return false;
  }
  const std::string bytes = header + *sealed;
  std::error_code ec;
  const std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  const std::string tmp = path + ".tmp";
  // The temporary file lies beside the target, so the rename stays within one file system and
  // replaces the old record in one step. A new file is readable by its owner only.
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error) *error = Errno("cannot create " + tmp);
    return false;
  }
  size_t put = 0;
  bool ok = true;
  while (put < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + put, bytes.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    put += static_cast<size_t>(n);
  }
  // The bytes must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete record.
  ok = ok && fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    if (error) *error = Errno("cannot write " + path);
    unlink(tmp.c_str());
    return false;
  }
  const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  // Syncing the directory makes the rename itself last. Its failure is ignored, as the new record
  // is already in place.
  if (int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    fsync(d);
    close(d);
  }
  return true;
}

}  // namespace Marblemoor
