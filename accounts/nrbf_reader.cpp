/*
 * Turns a serialized byte buffer into a Stream of class objects and strings keyed by id, or into
 * one error text. Read builds a Reader for a single pass: ReadStream checks the header, then hands
 * top-level records to their own methods, and ClassRecord and MemberRecord call each other for
 * objects held inside objects. The parsing methods share one read position, so they must run in
 * the order in which the format lays out its fields. Ids, libraries and class metadata are
 * remembered because later records name them. A Refused thrown at any depth ends the parse.
 */
#include "accounts/nrbf_reader.h"

#include <cstring>
#include <memory>
#include <set>

namespace Marblemoor::Nrbf {

namespace {

// The values are the type bytes of the stream itself, so they can't be renumbered. 18 to 20 are
// gaps.
enum Record : uint8_t {
  kHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kBinaryObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
  kObjectNullMultiple256 = 13,
  kObjectNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleObject = 16,
  kArraySingleString = 17,
  kMethodCall = 21,
  kMethodReturn = 22,
};

// What a member is declared to hold. MemberTypes takes any byte above kPrimitiveArray for unknown,
// so that one has to stay the highest value.
enum BinaryType : uint8_t {
  kPrimitive = 0,
  kString = 1,
  kObject = 2,
  kSystemClass = 3,
  kClass = 4,
  kObjectArray = 5,
  kStringArray = 6,
  kPrimitiveArray = 7,
};

// Null for a byte that is no record type, such as 18; callers test for that before joining the
// name to a message.
const char* RecordName(uint8_t r) {
  switch (r) {
    case kHeader: return "SerializationHeader";
    case kClassWithId: return "ClassWithId";
    case kSystemClassWithMembers: return "SystemClassWithMembers";
    case kClassWithMembers: return "ClassWithMembers";
    case kSystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
    case kClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
    case kBinaryObjectString: return "BinaryObjectString";
    case kBinaryArray: return "BinaryArray";
    case kMemberPrimitiveTyped: return "MemberPrimitiveTyped";
    case kMemberReference: return "MemberReference";
    case kObjectNull: return "ObjectNull";
    case kMessageEnd: return "MessageEnd";
    case kBinaryLibrary: return "BinaryLibrary";
    case kObjectNullMultiple256: return "ObjectNullMultiple256";
    case kObjectNullMultiple: return "ObjectNullMultiple";
    case kArraySinglePrimitive: return "ArraySinglePrimitive";
    case kArraySingleObject: return "ArraySingleObject";
    case kArraySingleString: return "ArraySingleString";
    case kMethodCall: return "MethodCall";
    case kMethodReturn: return "MethodReturn";
    default: return nullptr;
  }
}

// Thrown by Fail and caught in Read, so no parsing method has to hand an error back through its
// callers.
struct Refused {
  std::string why;
};

// primitive is filled in only for kPrimitive and kPrimitiveArray; otherwise it stays 0, which
// ValidPrimitive refuses.
struct MemberType {
  uint8_t binaryType = kObject;
  uint8_t primitive = 0;
};

// Kept once, under the id of the object whose record spelled it out, and shared by later
// ClassWithId records that name that id.
struct ClassMeta {
  std::string name;
  std::vector<std::string> memberNames;
  std::optional<std::vector<MemberType>> types;  // none: every member is a record
};

class Reader {
 public:
  Reader(std::string_view bytes, const Limits& limits) : b_(bytes), limits_(limits) {}

  // Good for one call, since it moves the collected objects and strings out at the end.
  Stream ReadStream() {
    if (b_.size() > limits_.maxBytes) Fail("the stream is longer than " + std::to_string(limits_.maxBytes) + " bytes");
    const size_t at = pos_;
    if (Byte() != kHeader) Fail("the stream does not begin with a serialization header", at);
    out_.rootId = Int32();
    Int32();  // header id
    const int32_t major = Int32(), minor = Int32();
    if (major != 1 || minor != 0)
      Fail("format version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0", at);
    // The header is read before this loop, so a second header record goes to Unexpected. The loop
    // ends at a message end, or through Fail when the bytes or the record allowance run out.
    for (;;) {
      const size_t recordAt = pos_;
      const uint8_t type = Byte();
      Count();
      if (type == kMessageEnd) break;
      switch (type) {
        case kBinaryLibrary: Library(); break;
        case kBinaryObjectString: StringRecord(); break;
        case kClassWithId:
        case kSystemClassWithMembers:
        case kClassWithMembers:
        case kSystemClassWithMembersAndTypes:
        case kClassWithMembersAndTypes: ClassRecord(type, 1); break;
        default: Unexpected(type, recordAt, "at the top level");
      }
    }
    // Bytes after the message end are left alone: earlier writers could
    // leave the tail of a longer, older stream behind them.
    auto root = out_.objects.find(out_.rootId);
    if (root == out_.objects.end())
      Fail("the root object " + std::to_string(out_.rootId) + " is not a class object of the stream");
    // Done after the last record because a member may refer to an object that comes later in the
    // stream; during the parse that couldn't be told from a reference to nothing.
    for (const auto& [id, obj] : out_.objects)
      for (const auto& [name, v] : obj.members)
        if (v.kind == Value::Kind::Reference && !out_.objects.count(v.id) && !out_.strings.count(v.id))
          Fail("member " + name + " of " + obj.className + " refers to object " + std::to_string(v.id) +
               ", which the stream does not hold");
    return std::move(out_);
  }

 private:
  // Without an offset the message gives the current position. Callers that have already read the
  // offending field pass the place where it began.
  [[noreturn]] void Fail(const std::string& why, size_t at = SIZE_MAX) {
    throw Refused{why + " (at byte " + std::to_string(at == SIZE_MAX ? pos_ : at) + ")"};
  }
  [[noreturn]] void Unexpected(uint8_t type, size_t at, const char* where) {
    const char* name = RecordName(type);
    if (type == kBinaryArray || type == kArraySinglePrimitive || type == kArraySingleObject ||
        type == kArraySingleString)
      Fail(std::string("arrays are not supported (") + name + ")", at);
    if (!name) Fail("unknown record type " + std::to_string(type), at);
    Fail(std::string("a ") + name + " record is not expected " + where, at);
  }
  // Called for member records as well as top-level ones, so a long run of libraries inside a
  // member also uses up the allowance.
  void Count() {
    if (++records_ > limits_.maxRecords) Fail("more than " + std::to_string(limits_.maxRecords) + " records");
  }
  // pos_ never passes the end, so this subtraction can't wrap, whereas pos_ + n could for a huge
  // n. Code that moves pos_ has to call this first.
  void Need(size_t n) {
    if (b_.size() - pos_ < n) Fail("the stream ends in the middle of a record");
  }
  uint8_t Byte() {
    Need(1);
    return static_cast<uint8_t>(b_[pos_++]);
  }
  // Builds the number from the lowest byte up, whatever the byte order of the machine: 2C 01 gives
  // 0x2C + (0x01 << 8) = 300. n may be at most 8.
  uint64_t Raw(size_t n) {
    Need(n);
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t(uint8_t(b_[pos_ + i])) << (8 * i);
    pos_ += n;
    return v;
  }
  int32_t Int32() { return static_cast<int32_t>(static_cast<uint32_t>(Raw(4))); }
  // Negative ids pass; only 0 is refused.
  int32_t Id(const char* what) {
    const size_t at = pos_;
    int32_t id = Int32();
    if (id == 0) Fail(std::string(what) + " has the id 0", at);
    return id;
  }

  // For example, AC 02 gives 0x2C | (2 << 7) = 44 + 256 = 300: the high bit of AC says that
  // another byte follows.
  std::string LengthPrefixed() {
    const size_t at = pos_;
    uint32_t length = 0;
    // Seven bits a byte, at most five bytes; the fifth holds the top bits
    // of a 31-bit length and so never continues.
    for (int i = 0;; ++i) {
      const uint8_t byte = Byte();
      // The shift is 28 here, so 0x07 fills bits 28 to 30. A byte with the continuation bit is at
      // least 0x80 and fails the same test.
      if (i == 4 && byte > 0x07) Fail("a string length is out of range", at);
      length |= uint32_t(byte & 0x7F) << (7 * i);
      if (!(byte & 0x80)) break;
    }
    if (length > limits_.maxStringBytes)
      Fail("a string of " + std::to_string(length) + " bytes is longer than " +
               std::to_string(limits_.maxStringBytes),
           at);
    Need(length);
    std::string s(b_.substr(pos_, length));
    pos_ += length;
    return s;
  }

  // The name is read only to move past it; LibraryRef looks up the id. Libraries have their own id
  // set, so one may share a number with an object.
  void Library() {
    const int32_t id = Id("a library");
    LengthPrefixed();
    if (!libraries_.insert(id).second) Fail("library " + std::to_string(id) + " is defined twice");
  }

  // Strings and class objects share this one set, so an id can't end up in both maps of the
  // Stream.
  void NewId(int32_t id, size_t at) {
    if (!ids_.insert(id).second) Fail("object " + std::to_string(id) + " is defined twice", at);
  }

  // Files the text under its id and also returns it: ReadStream drops the return value,
  // MemberRecord uses it as the member's value, and a reference finds the text in the map either
  // way.
  Value StringRecord() {
    const size_t at = pos_;
    const int32_t id = Id("a string");
    NewId(id, at);
    Value v;
    v.kind = Value::Kind::Text;
    v.text = LengthPrefixed();
    out_.strings[id] = v.text;
    return v;
  }

  // Matches the cases of Primitive one for one. Both callers of Primitive rely on this check
  // having been made, so a new type has to be added in both places.
  static bool ValidPrimitive(uint8_t p) { return p >= 1 && p <= 16 && p != 4; }

  Value Primitive(uint8_t p) {
    Value v;
    switch (p) {
      case 1: {  // Boolean
        const uint8_t byte = Byte();
        if (byte > 1) Fail("a boolean holds " + std::to_string(byte), pos_ - 1);
        v.kind = Value::Kind::Boolean;
        v.boolean = byte == 1;
        return v;
      }
      case 2: v.kind = Value::Kind::Unsigned; v.unsignedValue = Raw(1); return v;   // Byte
      case 14: v.kind = Value::Kind::Unsigned; v.unsignedValue = Raw(2); return v;  // UInt16
      case 15: v.kind = Value::Kind::Unsigned; v.unsignedValue = Raw(4); return v;  // UInt32
      case 16: v.kind = Value::Kind::Unsigned; v.unsignedValue = Raw(8); return v;  // UInt64
      // The narrowing cast restores the sign before the value is widened: the byte FF is 255 from
      // Raw, -1 as int8_t and still -1 in the 64-bit field.
      case 10: v.kind = Value::Kind::Integer; v.integer = int8_t(Raw(1)); return v;   // SByte
      case 7: v.kind = Value::Kind::Integer; v.integer = int16_t(Raw(2)); return v;   // Int16
      case 8: v.kind = Value::Kind::Integer; v.integer = int32_t(Raw(4)); return v;   // Int32
      case 9: case 12: case 13:  // Int64, TimeSpan, DateTime
        v.kind = Value::Kind::Integer;
        v.integer = static_cast<int64_t>(Raw(8));
        return v;
      case 11: {  // Single
        uint32_t bits = static_cast<uint32_t>(Raw(4));
        float f;
        // The bits are copied, not converted: 0x3F800000 becomes 1.0, where an arithmetic cast
        // would give 1065353216.
        std::memcpy(&f, &bits, 4);
        v.kind = Value::Kind::Real;
        v.real = f;
        return v;
      }
      case 6: {  // Double
        uint64_t bits = Raw(8);
        std::memcpy(&v.real, &bits, 8);
        v.kind = Value::Kind::Real;
        return v;
      }
      case 3: {  // Char: one UTF-8 character
        const size_t at = pos_;
        const uint8_t lead = Byte();
        // The number of bytes after the lead: E2 gives 2, so that char takes three bytes. 80 to C1
        // can't begin a character and get the marker 9. F5 and above fall into the E0 branch and
        // get 2, which is why the next line tests for them separately.
        const size_t more = lead < 0x80 ? 0 : lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 9;
        if (more == 9 || lead > 0xF4) Fail("a char is not UTF-8", at);
        Need(more);
        v.kind = Value::Kind::Text;
        v.text = std::string(b_.substr(at, 1 + more));
        pos_ += more;
        return v;
      }
      case 5:  // Decimal, as its text
        v.kind = Value::Kind::Text;
        v.text = LengthPrefixed();
        return v;
      default: Fail("primitive type " + std::to_string(p) + " is not a value type");
    }
  }

  // Reads the part shared by the records that carry their own metadata. The caller goes on to the
  // member types and then the library, where the record type has them.
  ClassMeta ClassInfo(int32_t* objectId) {
    const size_t at = pos_;
    *objectId = Id("an object");
    NewId(*objectId, at);
    ClassMeta meta;
    meta.name = LengthPrefixed();
    const size_t countAt = pos_;
    const int32_t count = Int32();
    // Every member name takes at least one byte.
    if (count < 0 || size_t(count) > limits_.maxMembers || size_t(count) > b_.size() - pos_)
      Fail("class " + meta.name + " declares " + std::to_string(count) + " members", countAt);
    meta.memberNames.reserve(size_t(count));
    std::set<std::string> seen;
    for (int32_t i = 0; i < count; ++i) {
      meta.memberNames.push_back(LengthPrefixed());
      if (!seen.insert(meta.memberNames.back()).second)
        Fail("class " + meta.name + " names the member " + meta.memberNames.back() + " twice");
    }
    return meta;
  }

  // All the type bytes come first, then the extra details in the same order for just the members
  // that need them; hence two loops. For a string, a primitive and a system class the bytes are 1,
  // 0, 3, then one primitive byte, then a class name.
  std::vector<MemberType> MemberTypes(size_t count) {
    std::vector<MemberType> types(count);
    for (auto& t : types) {
      t.binaryType = Byte();
      if (t.binaryType > kPrimitiveArray) Fail("unknown member type " + std::to_string(t.binaryType), pos_ - 1);
    }
    for (auto& t : types) {
      switch (t.binaryType) {
        case kPrimitive:
        case kPrimitiveArray:
          t.primitive = Byte();
          if (!ValidPrimitive(t.primitive))
            Fail("primitive type " + std::to_string(t.primitive) + " is not a value type", pos_ - 1);
          break;
        // The declared class name is skipped, because MemberRecord compares only the kind of
        // record with the declared type.
        case kSystemClass: LengthPrefixed(); break;
        case kClass: {
          LengthPrefixed();
          LibraryRef();
          break;
        }
        default: break;
      }
    }
    return types;
  }

  void LibraryRef() {
    const size_t at = pos_;
    const int32_t lib = Int32();
    if (!libraries_.count(lib)) Fail("library " + std::to_string(lib) + " is not defined before its use", at);
  }

  // A class record whose type byte has been read; returns its object id.
  int32_t ClassRecord(uint8_t type, int depth) {
    // Top-level objects come in at depth 1, so with the default limit of 16 the seventeenth level
    // is refused. This also bounds the recursion through MemberRecord.
    if (depth > limits_.maxDepth) Fail("objects are nested more than " + std::to_string(limits_.maxDepth) + " deep");
    int32_t id = 0;
    std::shared_ptr<const ClassMeta> meta;
    if (type == kClassWithId) {
      const size_t at = pos_;
      id = Id("an object");
      NewId(id, at);
      const size_t metaAt = pos_;
      const int32_t metaId = Int32();
      auto it = metas_.find(metaId);
      // An object that was itself read from a ClassWithId adds no entry, so metaId has to name the
      // object whose record carried the metadata.
      if (it == metas_.end()) Fail("no class metadata " + std::to_string(metaId) + " precedes its use", metaAt);
      meta = it->second;
    } else {
      auto m = std::make_shared<ClassMeta>(ClassInfo(&id));
      if (type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes)
        m->types = MemberTypes(m->memberNames.size());
      if (type == kClassWithMembers || type == kClassWithMembersAndTypes) LibraryRef();
      // Entered before the members are read, so that an object nested in this one can already
      // reuse the metadata.
      metas_[id] = m;
      meta = m;
    }
    ClassObject obj;
    obj.id = id;
    obj.className = meta->name;
    const size_t count = meta->memberNames.size();
    obj.members.reserve(count);
    size_t nulls = 0;  // members still covered by an ObjectNullMultiple
    for (size_t i = 0; i < count; ++i) {
      const std::string& name = meta->memberNames[i];
      Value v;
      if (nulls) {
        --nulls;
      } else if (meta->types && (*meta->types)[i].binaryType == kPrimitive) {
        v = Primitive((*meta->types)[i].primitive);
      } else {
        v = MemberRecord(meta->types ? (*meta->types)[i].binaryType : uint8_t{kObject}, name, depth, &nulls);
        // The count still includes the current member. With 5 members and a run of 3 at i = 1, 3
        // is within 5 - 1 = 4; one is spent here and 2 are left for i = 2 and 3. A run of 5 there
        // would be refused.
        if (nulls > count - i) Fail("a run of nulls covers more members than " + meta->name + " has");
        if (nulls) --nulls;
      }
      obj.members.emplace_back(name, std::move(v));
    }
    // Filed once complete, so a nested object enters the map ahead of its holder.
    out_.objects[id] = std::move(obj);
    return id;
  }

  // A member's value given as a record.
  Value MemberRecord(uint8_t binaryType, const std::string& member, int depth, size_t* nulls) {
    for (;;) {
      const size_t at = pos_;
      const uint8_t type = Byte();
      Count();
      Value v;
      // Nulls and references don't go through this check, so they are accepted for array members
      // too, although array records are refused.
      auto expect = [&](bool ok) {
        if (!ok)
          Fail("member " + member + " holds a " + (RecordName(type) ? RecordName(type) : "record") +
                   ", which its declared type does not allow",
               at);
      };
      switch (type) {
        case kBinaryLibrary: Library(); continue;  // libraries may come just before the object that uses them
        case kObjectNull: return v;
        case kObjectNullMultiple256:
          *nulls = Byte();
          if (!*nulls) Fail("a run of 0 nulls", at);
          return v;
        case kObjectNullMultiple: {
          const int32_t n = Int32();
          if (n < 1) Fail("a run of " + std::to_string(n) + " nulls", at);
          *nulls = size_t(n);
          return v;
        }
        case kMemberReference:
          v.kind = Value::Kind::Reference;
          v.id = Id("a reference");
          return v;
        case kBinaryObjectString:
          expect(binaryType == kString || binaryType == kObject);
          return StringRecord();
        case kMemberPrimitiveTyped: {
          expect(binaryType == kObject);
          const uint8_t p = Byte();
          if (!ValidPrimitive(p)) Fail("primitive type " + std::to_string(p) + " is not a value type", at + 1);
          return Primitive(p);
        }
        case kClassWithId:
        case kSystemClassWithMembers:
        case kClassWithMembers:
        case kSystemClassWithMembersAndTypes:
        case kClassWithMembersAndTypes:
          expect(binaryType == kObject || binaryType == kClass || binaryType == kSystemClass);
          v.kind = Value::Kind::Object;
          // The value keeps only the id; the nested object itself goes into the stream's map.
          v.id = ClassRecord(type, depth + 1);
          return v;
        default: Unexpected(type, at, "as a member value");
      }
    }
  }

  std::string_view b_;
  // Held by reference, so the limits must outlive the reader. Read's reader is a temporary that
  // ends before its argument does.
  const Limits& limits_;
  size_t pos_ = 0;
  size_t records_ = 0;
  Stream out_;
  std::set<int32_t> libraries_;
  std::set<int32_t> ids_;
  std::map<int32_t, std::shared_ptr<const ClassMeta>> metas_;
};

}  // namespace

// The pointer leads into the map and is good only while this Stream keeps that entry.
const ClassObject* Stream::Root() const {
  auto it = objects.find(rootId);
  return it == objects.end() ? nullptr : &it->second;
}

// Values that aren't references come back unchanged, nulls included. For an object the result
// holds just the id, to be looked up in objects.
std::optional<Value> Stream::Resolve(const Value& v) const {
  if (v.kind != Value::Kind::Reference) return v;
  if (auto s = strings.find(v.id); s != strings.end()) {
    Value t;
    t.kind = Value::Kind::Text;
    t.text = s->second;
    return t;
  }
  if (objects.count(v.id)) {
    Value o;
    o.kind = Value::Kind::Object;
    o.id = v.id;
    return o;
  }
  return std::nullopt;
}

// stream is set only when the whole parse succeeds; after a refusal it stays empty and error says
// why.
ReadResult Read(std::string_view bytes, const Limits& limits) {
  ReadResult result;
  try {
    result.stream = Reader(bytes, limits).ReadStream();
  } catch (const Refused& r) {
    result.error = r.why;
  } catch (const std::bad_alloc&) {
    result.error = "out of memory";
  }
  return result;
}

}  // namespace Marblemoor::Nrbf
