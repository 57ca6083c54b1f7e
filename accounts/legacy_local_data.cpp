/*
 * Turns the bytes of an old sign-in file into a LocalData. The reader parses the stream, the root
 * object's class is checked, and then the three members are fetched by name. The first thing that
 * does not fit ends the read with a reason in error.
 */
#include "accounts/legacy_local_data.h"

#include "accounts/nrbf_reader.h"

namespace Marblemoor {

namespace {
// Returns the first match as a pointer into obj, so it is valid only as long as the parsed stream;
// null means there is no such member.
const Nrbf::Value* Member(const Nrbf::ClassObject& obj, const std::string& name) {
  const std::string backing = "<" + name + ">k__BackingField";
  for (const auto& [n, v] : obj.members)
    if (n == name || n == backing) return &v;
  return nullptr;
}

bool IsLocalDataClass(const std::string& name) {
  static const std::string kName = "LocalData";
  // Accepts a namespace in front, but only at a dot: "A.LocalData" has 11 characters, so the
  // comparison starts at 11 - 9 - 1 = 1 and finds ".LocalData". "MyLocalData" yields "yLocalData"
  // there and is refused.
  return name == kName ||
         (name.size() > kName.size() && name.compare(name.size() - kName.size() - 1, std::string::npos, "." + kName) == 0);
}
}  // namespace

LegacyRead ReadLegacyLocalData(std::string_view bytes) {
  LegacyRead out;
  Nrbf::ReadResult read = Nrbf::Read(bytes);
  if (!read.stream) {
    out.error = read.error;
    return out;
  }
  const Nrbf::Stream& stream = *read.stream;
  const Nrbf::ClassObject* root = stream.Root();
  if (!IsLocalDataClass(root->className)) {
    out.error = "the stream holds a " + root->className + ", not a LocalData";
    return out;
  }
  for (const char* name : {"username", "password"}) {
    const Nrbf::Value* member = Member(*root, name);
    if (!member) {
      out.error = std::string("LocalData has no member ") + name;
      return out;
    }
    std::optional<Nrbf::Value> v = stream.Resolve(*member);
    // A null string is valid and leaves the optional empty; only an unresolved reference or
    // another kind is an error.
    if (!v || (v->kind != Nrbf::Value::Kind::Null && v->kind != Nrbf::Value::Kind::Text)) {
      out.error = std::string("LocalData's ") + name + " is not a string";
      return out;
    }
    if (v->kind == Nrbf::Value::Kind::Text) (name[0] == 'u' ? out.data.username : out.data.password) = v->text;
  }
  const Nrbf::Value* flag = Member(*root, "loadOnStart");
  if (!flag) {
    out.error = "LocalData has no member loadOnStart";
    return out;
  }
  if (flag->kind != Nrbf::Value::Kind::Boolean) {
    out.error = "LocalData's loadOnStart is not a boolean";
    return out;
  }
  out.data.loadOnStart = flag->boolean;
  // Set last, so a failed read keeps ok false even if data already holds a user name. Callers must
  // test ok first.
  out.ok = true;
  return out;
}

}  // namespace Marblemoor
