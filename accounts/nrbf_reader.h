#pragma once
// A reader of binary object serialization streams in the MS-NRBF format:
// the stream header, libraries, class records with and without member type
// information (ClassWithId reusing earlier metadata), strings, primitives,
// nulls, member references and the message end. Arrays and remote method
// records are refused. Reading is bounded: it never reads past the buffer,
// nests objects only to a fixed depth and allocates nothing from a length
// in the stream before checking it against the bytes that remain and a cap.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Marblemoor::Nrbf {

struct Limits {
  size_t maxBytes = 1 << 20;     // the whole stream
  int maxDepth = 16;             // objects held inside objects
  size_t maxRecords = 4096;      // records of every kind
  size_t maxMembers = 256;       // members of one class
  size_t maxStringBytes = 64 * 1024;
};

struct Value {
  enum class Kind { Null, Boolean, Integer, Unsigned, Real, Text, Reference, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  int64_t integer = 0;     // Int16/32/64, SByte, DateTime and TimeSpan ticks
  uint64_t unsignedValue = 0;  // Byte, UInt16/32/64
  double real = 0;         // Single, Double
  std::string text;        // String, Char, Decimal (its text)
  int32_t id = 0;          // Reference: the record referred to; Object: the object held
};

struct ClassObject {
  int32_t id = 0;
  std::string className;
  std::vector<std::pair<std::string, Value>> members;
};

struct Stream {
  int32_t rootId = 0;
  std::map<int32_t, ClassObject> objects;  // every class instance, nested ones too
  std::map<int32_t, std::string> strings;  // every string record

  const ClassObject* Root() const;
  // A member value with a reference followed to its string or object; none
  // when the reference names no record of the stream.
  std::optional<Value> Resolve(const Value& v) const;
};

struct ReadResult {
  std::optional<Stream> stream;
  std::string error;  // why the bytes were refused, with the byte offset
};

ReadResult Read(std::string_view bytes, const Limits& limits = {});

}  // namespace Marblemoor::Nrbf
