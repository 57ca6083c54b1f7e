// Reading the legacy sign-in record: every layout earlier writers produced,
// and refusal with a reason of everything else.
#include <gtest/gtest.h>

#include "accounts/legacy_local_data.h"
#include "accounts/nrbf_reader.h"
#include "tests/support/legacy_sign_in.h"

namespace {

using testsupport::LegacyLayout;
using testsupport::LegacySignInFile;
namespace nrbf = testsupport::nrbf;

// Builds a string object record: type byte 6, the object id, then the text with its length in
// front. The id lets a later reference record, type 9, point back to it.
std::string Str(int32_t id, const std::string& s) { return std::string(1, '\x06') + nrbf::Int32(id) + nrbf::Lps(s); }

// A typed LocalData class record header with the given members, all strings
// except loadOnStart.
std::string TypedClass(int32_t id, const std::vector<std::string>& members, const std::string& cls = "LocalData") {
  // Type byte 5 starts a class record that carries its own names and types. The member values are
  // not written here; the caller appends them in member order.
  std::string out = std::string(1, '\x05') + nrbf::Int32(id) + nrbf::Lps(cls) + nrbf::Int32(int32_t(members.size()));
  for (auto& m : members) out += nrbf::Lps(m);
  // All type bytes come first and the extra type information after them. 1 means string and needs
  // no extra; 0 means primitive and is followed later by which primitive, here 1 for boolean. The
  // usual three members give 1, 1, 0 and then a single 1.
  for (auto& m : members) out += char(m == "loadOnStart" ? 0 : 1);
  for (auto& m : members)
    if (m == "loadOnStart") out += '\x01';
  // The record ends with the library id 2, which must have been defined by a library record
  // earlier in the stream.
  return out + nrbf::Int32(2);
}

// Each case changes the layout and keeps the same values, so one set of expectations holds for all
// of them.
TEST(LegacyRecord, ReadsEveryLayoutOfEarlierWriters) {
  struct Case {
    const char* name;
    LegacyLayout layout;
  };
  std::vector<Case> cases;
  cases.push_back({"written order, inline strings", {}});
  LegacyLayout reordered;
  reordered.order = {"loadOnStart", "password", "username"};
  cases.push_back({"members in another order", reordered});
  LegacyLayout referenced;
  referenced.referencedStrings = true;
  cases.push_back({"strings by reference", referenced});
  LegacyLayout untyped;
  untyped.typed = false;
  untyped.order = {"password", "loadOnStart", "username"};
  cases.push_back({"no member type information", untyped});
  LegacyLayout properties;
  properties.backingFields = true;
  properties.referencedStrings = true;
  cases.push_back({"property backing fields", properties});
  LegacyLayout qualified;
  qualified.className = "Lumora.Data.LocalData";
  cases.push_back({"namespace-qualified class", qualified});
  LegacyLayout tail;
  // The length is given outright for these 34 bytes. The first is a valid string record type, so a
  // reader that did not stop at the message end would try to parse the rest.
  tail.trailing = std::string("\x06\x07garbage of an older, longer file", 34);
  cases.push_back({"bytes left after the message end", tail});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = LegacySignInFile(std::string("parent@example.org"), std::string("pw"), true, c.layout);
    Marblemoor::LegacyRead read = Marblemoor::ReadLegacyLocalData(bytes);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.data.username, "parent@example.org");
    ASSERT_TRUE(read.data.password.has_value());
    EXPECT_GT(read.data.password->size(), 40u);  // the Base64 cipher text, not the password
    EXPECT_TRUE(read.data.loadOnStart);
  }
}

TEST(LegacyRecord, NullMembersAndAClearFlag) {
  // Null members must come back as empty optionals, not as empty strings, so callers can tell "not
  // there" from "blank".
  Marblemoor::LegacyRead read = Marblemoor::ReadLegacyLocalData(LegacySignInFile(std::nullopt, std::nullopt, false));
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_FALSE(read.data.username);
  EXPECT_FALSE(read.data.password);
  EXPECT_FALSE(read.data.loadOnStart);
}

TEST(LegacyRecord, SharedStringsNullRunsNestedObjectsAndReusedMetadata) {
  // LocalData with an extra nested object member and an extra int; a
  // ClassWithId object reusing the nested class's metadata; one string
  // referenced by two members; nulls given as an ObjectNullMultiple256.
  std::string s = nrbf::Header() + nrbf::Library();
  // The root object has id 1 and six members, three more than LocalData needs, and their values
  // follow in the order named below.
  s += std::string(1, '\x05') + nrbf::Int32(1) + nrbf::Lps("LocalData") + nrbf::Int32(6);
  for (auto* m : {"extraA", "extraB", "username", "password", "loadOnStart", "count"}) s += nrbf::Lps(m);
  // Six type bytes: two classes, two strings, two primitives. The length is passed because the
  // bytes hold zeros, at which a plain literal would end.
  s += std::string("\x04\x04\x01\x01\x00\x00", 6);
  // The extra information for the types above: class name and library for extraA and extraB,
  // nothing for the strings, then 1 for a boolean and 8 for a 32-bit integer.
  s += nrbf::Lps("Extra") + nrbf::Int32(2) + nrbf::Lps("Extra") + nrbf::Int32(2) + "\x01" + "\x08";
  s += nrbf::Int32(2);
  // extraA: a nested Extra {a, b} with both members null (one null run)
  s += std::string(1, '\x05') + nrbf::Int32(5) + nrbf::Lps("Extra") + nrbf::Int32(2) + nrbf::Lps("a") + nrbf::Lps("b") +
       std::string("\x01\x01", 2) + nrbf::Int32(2) + std::string("\x0d\x02", 2);
  // extraB: the same class by ClassWithId, members a string and a reference
  s += std::string(1, '\x01') + nrbf::Int32(6) + nrbf::Int32(5) + Str(7, "shared") + std::string(1, '\x09') + nrbf::Int32(7);
  // The shared string was defined inside extraB, so the reference reaches out of a nested object
  // that is already complete.
  s += std::string(1, '\x09') + nrbf::Int32(7);  // username: the shared string
  s += Str(8, "cipher");                          // password
  s += '\x01';                                    // loadOnStart
  s += nrbf::Int32(-5);                           // count
  s += '\x0b';
  Marblemoor::Nrbf::ReadResult stream = Marblemoor::Nrbf::Read(s);
  ASSERT_TRUE(stream.stream) << stream.error;
  // The three are the root with id 1 and the nested objects 5 and 6; strings are not counted as
  // objects.
  EXPECT_EQ(stream.stream->objects.size(), 3u);
  Marblemoor::LegacyRead read = Marblemoor::ReadLegacyLocalData(s);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.data.username, "shared");
  EXPECT_EQ(read.data.password, "cipher");
  const auto* root = stream.stream->Root();
  ASSERT_NE(root, nullptr);
  // Members keep their declared order, so index 5 is count. A negative value shows that the
  // integer is read as signed.
  EXPECT_EQ(root->members[5].second.integer, -5);
}

TEST(LegacyRecord, RefusesWhatIsNotALocalDataRecordWithAReason) {
  // A record that reads well; several cases below are cut from it, so the cut alone is what makes
  // them fail.
  const std::string good = LegacySignInFile(std::string("a@b.c"), std::string("pw"), true);
  const std::string head = nrbf::Header() + nrbf::Library();
  const std::vector<std::string> three = {"username", "password", "loadOnStart"};
  std::string deep = nrbf::Header() + nrbf::Library();
  // Each Box has one member of type 2, a plain object, and the next Box is written as its value.
  // That makes 40 levels against the limit of 16; the null after the loop fills the innermost one.
  for (int i = 1; i <= 40; ++i)
    deep += std::string(1, '\x05') + nrbf::Int32(i) + nrbf::Lps("Box") + nrbf::Int32(1) + nrbf::Lps("inner") + '\x02' +
            nrbf::Int32(2);
  deep += '\x0a';
  // The reason is a piece of the expected message. It ties each case to its own check, so a
  // refusal for some other cause does not pass.
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The header is 17 bytes, one type byte and four 32-bit integers, so substr(17) removes just
  // that. String lengths hold seven bits a byte, lowest first: e8 07 is 104 + 7 * 128 = 1000 with
  // three bytes left, 80 80 80 01 is 2097152 and so over the cap of 65536, and ff ff ff ff 0f does
  // not fit a signed 32-bit integer. The null run claims five members where the class has three.
  // Type byte 0x63 is the 99 in the message.
  const std::vector<Case> cases = {
      {"empty", "", "ends in the middle"},
      {"no header", good.substr(17), "does not begin with a serialization header"},
      {"another format version", std::string(1, '\0') + nrbf::Int32(1) + nrbf::Int32(-1) + nrbf::Int32(2) + nrbf::Int32(0),
       "format version 2.0"},
      {"cut before the message end", good.substr(0, good.size() - 1), "ends in the middle"},
      {"an array", head + std::string(1, '\x11') + nrbf::Int32(1) + nrbf::Int32(0) + '\x0b', "arrays are not supported"},
      {"a method call", head + '\x15', "MethodCall record is not expected"},
      {"an unknown record", head + '\x63', "unknown record type 99"},
      {"a length out of range", head + '\x06' + nrbf::Int32(1) + std::string("\xff\xff\xff\xff\x0f", 5),
       "out of range"},
      {"a string longer than the buffer", head + '\x06' + nrbf::Int32(1) + std::string("\xe8\x07", 2) + "abc",
       "ends in the middle"},
      {"a string longer than the cap", head + '\x06' + nrbf::Int32(1) + std::string("\x80\x80\x80\x01", 4),
       "longer than 65536"},
      {"two billion members", head + '\x05' + nrbf::Int32(1) + nrbf::Lps("LocalData") + nrbf::Int32(0x7fffffff),
       "declares 2147483647 members"},
      {"negative member count", head + '\x05' + nrbf::Int32(1) + nrbf::Lps("LocalData") + nrbf::Int32(-1),
       "declares -1 members"},
      {"nested without end", deep, "nested more than 16 deep"},
      {"a dangling reference",
       head + TypedClass(1, three) + '\x09' + nrbf::Int32(40) + '\x0a' + '\x01' + '\x0b', "refers to object 40"},
      {"a duplicate id", head + TypedClass(1, three) + Str(1, "x") + '\x0a' + '\x01' + '\x0b', "defined twice"},
      {"an undefined library", nrbf::Header() + TypedClass(1, three), "library 2 is not defined"},
      {"a boolean of 7", head + TypedClass(1, three) + '\x0a' + '\x0a' + '\x07' + '\x0b', "a boolean holds 7"},
      {"a null run past the members", head + TypedClass(1, three) + std::string("\x0d\x05", 2) + '\x0b', "covers more members"},
      {"a root that is a string", nrbf::Header(3) + Str(3, "x") + '\x0b', "root object 3 is not a class object"},
      {"another class", head + TypedClass(1, three, "Settings") + '\x0a' + '\x0a' + '\x01' + '\x0b',
       "holds a Settings, not a LocalData"},
      {"a member missing", head + TypedClass(1, {"username", "loadOnStart"}) + '\x0a' + '\x01' + '\x0b',
       "no member password"},
      {"a member of the wrong type",
       head + std::string(1, '\x05') + nrbf::Int32(1) + nrbf::Lps("LocalData") + nrbf::Int32(3) + nrbf::Lps("username") +
           nrbf::Lps("password") + nrbf::Lps("loadOnStart") + std::string("\x00\x01\x00\x08\x01", 5) + nrbf::Int32(2) +
           nrbf::Int32(5) + '\x0a' + '\x01' + '\x0b',
       "username is not a string"},
      {"a record against its member type",
       head + TypedClass(1, three) + '\x08' + std::string("\x08\x01\x00\x00\x00", 5) + '\x0a' + '\x01' + '\x0b',
       "which its declared type does not allow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Marblemoor::LegacyRead read = Marblemoor::ReadLegacyLocalData(c.bytes);
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
  }
}

TEST(LegacyRecord, EveryCutOfAGoodFileIsRefusedWithoutReadingPastIt) {
  LegacyLayout referenced;
  referenced.referencedStrings = true;
  const std::string good = LegacySignInFile(std::string("a@b.c"), std::string("pw"), true, referenced);
  // Begins with zero bytes and stops one short of the full length, since the whole file is a good
  // record. References are used so that cuts fall inside those records too.
  for (size_t n = 0; n < good.size(); ++n) {
    // A copy of exactly n bytes, so a read past the end is a sanitizer finding.
    std::unique_ptr<char[]> cut(new char[n ? n : 1]);
    // The copy has no terminator after it. For n of 0 one byte is allocated, but the view handed
    // over is still empty.
    std::copy(good.begin(), good.begin() + static_cast<long>(n), cut.get());
    Marblemoor::LegacyRead read = Marblemoor::ReadLegacyLocalData(std::string_view(cut.get(), n));
    EXPECT_FALSE(read.ok) << "a cut at " << n << " was read";
    // A refusal without a text would leave the caller nothing to log, so the reason is asked for
    // at every length.
    EXPECT_FALSE(read.error.empty());
  }
}

}  // namespace
