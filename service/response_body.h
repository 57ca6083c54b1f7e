#pragma once
// How an answer's body becomes the JSON value a response callback gets.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Lumora::API {

enum class BodyReading {
  Json,       // parsed as a JSON object or array
  Text,       // no "{" in it: handed over as {"msg": text}
  Malformed,  // has a "{" but is not a JSON object or array: {"msg": text}
  TooDeep,    // JSON nested deeper than kMaxJsonDepth: {"msg": text}
};

// Deeper JSON is not parsed: every later step that walks a value (copying,
// writing it out) would recurse once per level and could run out of stack.
inline constexpr size_t kMaxJsonDepth = 512;

struct ResponseBody {
  nlohmann::json value;  // always an object or an array
  BodyReading reading = BodyReading::Text;
};

// The bytes read as UTF-8 text; every byte that is not part of a valid
// sequence becomes U+FFFD, so the text is always valid UTF-8.
std::string ToValidUtf8(std::string_view bytes);

// A body that contains "{" is parsed as JSON; a body without one, or one
// that does not parse to an object or an array, becomes {"msg": text}.
// An empty body gives {"msg": ""}; JSON nested deeper than kMaxJsonDepth is
// text as well.
ResponseBody ReadResponseBody(std::string_view bytes);

// The deepest nesting of arrays and objects in JSON text; brackets inside
// strings do not count. Stops counting past `limit`.
size_t JsonNestingDepth(std::string_view text, size_t limit);

}  // namespace Lumora::API
