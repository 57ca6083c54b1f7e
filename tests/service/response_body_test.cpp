/*
 * Checks the small building blocks of the service client that turn raw input into checked values,
 * with no server or engine involved. On the way in, response bytes are cleaned to valid UTF-8,
 * measured for nesting and then read as JSON or wrapped as text under "msg", and status numbers
 * become codes with names. On the way out, methods get their wire names and values are
 * percent-encoded into route templates. Most tests walk a table of inputs and expected results, so
 * a new case is usually one more row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/endpoint_url.h"
#include "service/api_utils.h"
#include "service/http_method.h"
#include "service/http_status_code.h"
#include "service/response_body.h"

using namespace Lumora::API;
using nlohmann::json;

namespace {

struct BodyCase {
  const char* name;
  // A std::string rather than a C string, because some rows hold a NUL byte and give their length:
  // {"a":1} is 7 bytes, and 8 with the NUL.
  std::string bytes;
  json expected;
  BodyReading reading;
};

// An opening brace decides whether the body is parsed at all. Without one it is Text, even when it
// is valid JSON such as [1,2,3] or 42. With one it must parse completely to an object or array,
// otherwise it is Malformed. The JSON string "a{b" parses, but to a plain string, so it is
// Malformed too. Text and Malformed both keep the whole body under "msg".
TEST(ResponseBody, FollowsTheBraceRule) {
  const std::vector<BodyCase> cases = {
      {"empty body", "", {{"msg", ""}}, BodyReading::Text},
      {"empty array", "[]", {{"msg", "[]"}}, BodyReading::Text},
      {"array of numbers", "[1,2,3]", {{"msg", "[1,2,3]"}}, BodyReading::Text},
      {"array of objects", R"([{"_id":"a"},{"_id":"b"}])", json::array({{{"_id", "a"}}, {{"_id", "b"}}}), BodyReading::Json},
      {"object", R"({"version":"3.0.0"})", {{"version", "3.0.0"}}, BodyReading::Json},
      {"object in white space", " \r\n {\"a\":1} \n", {{"a", 1}}, BodyReading::Json},
      {"empty object", "{}", json::object(), BodyReading::Json},
      {"plain text", "Unauthorized", {{"msg", "Unauthorized"}}, BodyReading::Text},
      {"bare number", "42", {{"msg", "42"}}, BodyReading::Text},
      {"html", "<html><body>502</body></html>", {{"msg", "<html><body>502</body></html>"}}, BodyReading::Text},
      {"html with a style block", "<style>p{color:red}</style>", {{"msg", "<style>p{color:red}</style>"}},
       BodyReading::Malformed},
      {"cut-off object", R"({"token":"abc)", {{"msg", R"({"token":"abc)"}}, BodyReading::Malformed},
      {"JSON string holding a brace", R"("a{b")", {{"msg", R"("a{b")"}}, BodyReading::Malformed},
      {"two objects", "{}{}", {{"msg", "{}{}"}}, BodyReading::Malformed},
      {"array holding a brace string", R"(["{"])", json::array({"{"}), BodyReading::Json},
      {"object then a NUL byte", std::string("{\"a\":1}\0", 8), {{"msg", std::string("{\"a\":1}\0", 8)}},
       BodyReading::Malformed},
      {"object, NUL, more bytes", std::string("{}\0junk", 7), {{"msg", std::string("{}\0junk", 7)}},
       BodyReading::Malformed},
      {"object then text", "{}junk", {{"msg", "{}junk"}}, BodyReading::Malformed},
  };
  for (const auto& c : cases) {
    ResponseBody read = ReadResponseBody(c.bytes);
    EXPECT_EQ(read.value, c.expected) << c.name;
    EXPECT_EQ(read.reading, c.reading) << c.name;
    // Callers can count on an object or array, even for an empty or broken body.
    EXPECT_TRUE(read.value.is_object() || read.value.is_array()) << c.name;
  }
}

TEST(ResponseBody, JsonNestedDeeperThanTheLimitIsText) {
  // Opens objects and arrays in turn and closes them in reverse, so a depth of 2 gives {"a":[1]}.
  // The closing loop tests i - 1 to match each bracket with the index that opened it.
  auto nested = [](size_t depth, const std::string& inner = "1") {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += i % 2 ? "[" : "{\"a\":";
    text += inner;
    for (size_t i = depth; i > 0; --i) text += (i - 1) % 2 ? "]" : "}";
    return text;
  };
  struct Case {
    std::string text;
    BodyReading reading;
  };
  // The limit itself is still accepted and one level more is refused. In the row with the long
  // string, the escaped quote must not end the string, or the 5000 braces after it would count as
  // nesting.
  const std::vector<Case> cases = {
      {nested(kMaxJsonDepth), BodyReading::Json},
      {nested(kMaxJsonDepth + 1), BodyReading::TooDeep},
      {nested(200000), BodyReading::TooDeep},
      // Brackets inside strings are text, not nesting.
      {"{\"a\":\"" + std::string(5000, '[') + "\\\"" + std::string(5000, '{') + "\"}", BodyReading::Json},
      // Unbalanced: deep enough to refuse before any parse.
      {"{\"a\":" + std::string(100000, '['), BodyReading::TooDeep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    ResponseBody read = ReadResponseBody(c.text);
    EXPECT_EQ(read.reading, c.reading);
    if (c.reading == BodyReading::TooDeep) {
      ASSERT_TRUE(read.value.is_object());
      EXPECT_EQ(read.value["msg"], c.text);
    } else {
      // A parsed body is handed on as it is, without the "msg" wrapper.
      EXPECT_FALSE(read.value.contains("msg"));
      EXPECT_NO_THROW((void)read.value.dump());  // a value that is handed on can be written out
    }
  }
  // The deepest points are the inner [] of [[]] and the array under "x", both at depth 3. The
  // closing brackets inside the string are not counted.
  EXPECT_EQ(JsonNestingDepth("[[],[[]],{\"x\":[\"]]]]\"]}]", 100), 3u);
}

TEST(ResponseBody, InvalidUtf8IsReadAsReplacementCharactersAndStillParses) {
  // The byte E9 starts a three-byte sequence in UTF-8, but "!" cannot continue it. It becomes
  // U+FFFD, written EF BF BD, and the "!" is kept.
  ResponseBody text = ReadResponseBody("caf\xE9!");
  EXPECT_EQ(text.value, (json{{"msg", "caf\xEF\xBF\xBD!"}}));
  // The JSON library throws when it writes out a string that is not valid UTF-8, so the cleaning
  // has to happen before the value is built.
  EXPECT_NO_THROW((void)text.value.dump());

  ResponseBody object = ReadResponseBody("{\"name\":\"Zo\xFF\xFE\"}");
  ASSERT_EQ(object.reading, BodyReading::Json);
  EXPECT_EQ(object.value["name"], "Zo\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ResponseBody, Utf8CleaningKeepsValidTextAndReplacesEachBadByte) {
  struct Case {
    std::string in, out;
  };
  // U+FFFD in UTF-8. Each bad byte gets its own, not one for the whole sequence: the three bytes
  // of an encoded surrogate give three. NUL is valid and stays.
  const std::string R = "\xEF\xBF\xBD";
  const std::vector<Case> cases = {
      {"plain ASCII", "plain ASCII"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\xB8", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\xB8"},
      {"\xC0\x80", R + R},                      // overlong NUL
      {"\xE0\x80\xAF", R + R + R},              // overlong "/"
      {"\xED\xA0\x80", R + R + R},              // a surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},      // above U+10FFFF
      {"\xE2\x82", R + R},                      // cut short
      {"a\x80z", "a" + R + "z"},                // stray continuation byte
      {std::string("nul\0kept", 8), std::string("nul\0kept", 8)},
  };
  for (const auto& c : cases) EXPECT_EQ(ToValidUtf8(c.in), c.out) << c.in;
}

// A number without a name is not an error: it keeps its value and its name is the number in
// decimal, as with 418 or -1. The row with 1 << 40 shows that the code must hold 64 bits without
// cutting them off.
TEST(StatusCodes, EveryNumberKeepsItsIntegerAndStandardNumbersHaveNames) {
  struct Case {
    int64_t number;
    const char* name;
  };
  const std::vector<Case> cases = {
      {0, "0"},          {200, "OK"},          {201, "Created"},     {204, "NoContent"},
      {300, "MultipleChoices"}, {401, "Unauthorized"}, {404, "NotFound"}, {418, "418"},
      {500, "InternalServerError"}, {599, "599"}, {-1, "-1"}, {int64_t{1} << 40, "1099511627776"},
  };
  for (const auto& c : cases) {
    HttpStatusCode status = APIUtils::getStatusCode(c.number);
    EXPECT_EQ(StatusNumber(status), c.number);
    EXPECT_EQ(StatusName(status), c.name);
  }
  EXPECT_EQ(APIUtils::getStatusCode(200), HttpStatusCode::OK);
  EXPECT_EQ(APIUtils::getStatusCode(201), HttpStatusCode::Created);
}

TEST(HttpMethods, HaveTheirNumbersAndWireNames) {
  EXPECT_EQ(static_cast<int>(HttpMethod::GET), 0);
  EXPECT_EQ(static_cast<int>(HttpMethod::POST), 1);
  EXPECT_EQ(static_cast<int>(HttpMethod::PUT), 2);
  EXPECT_EQ(static_cast<int>(HttpMethod::DELETE), 3);
  EXPECT_EQ(HttpMethodName(HttpMethod::GET), "GET");
  EXPECT_EQ(HttpMethodName(HttpMethod::POST), "POST");
  EXPECT_EQ(HttpMethodName(HttpMethod::PUT), "PUT");
  EXPECT_EQ(HttpMethodName(HttpMethod::DELETE), "DELETE");
  // A value outside the enum gives an empty name.
  EXPECT_EQ(HttpMethodName(static_cast<HttpMethod>(9)), "");
}

// Encoding works byte by byte, so the two bytes of é become %C3%A9. A percent sign is encoded as
// well, which turns "%2F" into "%252F": values are taken as raw text, never as already encoded. In
// "../user" the dots stay but the slash does not, so the value remains one path segment.
TEST(RouteValues, OrdinaryValuesGoInAsTheyAreOthersArePercentEncoded) {
  struct Case {
    std::string value, inRoute;
  };
  const std::vector<Case> cases = {
      {"12", "12"},
      {"5f1a9c2e8b3d4a0012345678", "5f1a9c2e8b3d4a0012345678"},
      {"ABC-12_x.y~z", "ABC-12_x.y~z"},
      {"it's(ok)", "it's(ok)"},
      {"", ""},
      {"a/b", "a%2Fb"},
      {"../user", "..%2Fuser"},
      {"a?b=1", "a%3Fb%3D1"},
      {"x#frag", "x%23frag"},
      {"50%", "50%25"},
      {"%2F", "%252F"},
      {"abc&admin=1", "abc%26admin%3D1"},
      {"two words", "two%20words"},
      {"a+b", "a%2Bb"},
      {"\xC3\xA9l\xC3\xA8ve", "%C3%A9l%C3%A8ve"},
      {"line\r\nbreak", "line%0D%0Abreak"},
  };
  for (const auto& c : cases) EXPECT_EQ(RouteValue(c.value), c.inRoute) << c.value;
}

// Values go in percent-encoded, as g/1 shows. A route without the placeholder comes back
// unchanged, and the braces of an inserted value are encoded, so it cannot be mistaken for another
// placeholder.
TEST(RouteValues, EveryOccurrenceOfThePlaceholderIsFilled) {
  EXPECT_EQ(FillPlaceholder("/stage/world/{worldId}", "{worldId}", "3"), "/stage/world/3");
  EXPECT_EQ(FillPlaceholder("/group/{groupID}/roster", "{groupID}", "g/1"), "/group/g%2F1/roster");
  EXPECT_EQ(FillPlaceholder("/a/{id}/b/{id}", "{id}", "7"), "/a/7/b/7");
  EXPECT_EQ(FillPlaceholder("/group?groupCode={groupCode}", "{groupCode}", "K7Q2"), "/group?groupCode=K7Q2");
  EXPECT_EQ(FillPlaceholder("/world", "{worldId}", "3"), "/world");
  // A value that looks like a placeholder is not filled again.
  EXPECT_EQ(FillPlaceholder("/a/{x}/{y}", "{x}", "{y}"), "/a/%7By%7D/{y}");
}

}  // namespace
