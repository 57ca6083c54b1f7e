/*
 * Filters log calls by two bit masks fixed at compile time: a message goes out when neither its
 * level nor its type has a bit outside debugLevels and debugTypes.
 */
#pragma once
// Category-filtered logging.
#include <cstdint>
#include <string>
#include <string_view>

namespace Lumora::UI {

enum DebugLevel : uint32_t {
  DebugLevel_None = 0x1,
  DebugLevel_Log = 0x10,
  DebugLevel_Warning = 0x100,
  DebugLevel_Error = 0x1000,
};

enum DebugType : uint32_t {
  None = 0x1,
  Animation = 0x10,
  Game = 0x100,
  ObjectMissing = 0x1000,
  ParamsOutOfSynch = 0x10000,
  ItemGeneration = 0x100000,
  UI = 0x1000000,
  Event = 0x10000000,
};

struct Constants {
  static constexpr uint32_t debugLevels = DebugLevel_Log | DebugLevel_Warning | DebugLevel_Error;  // 0x1110
  static constexpr uint32_t debugTypes =
      Animation | Game | ObjectMissing | ParamsOutOfSynch | ItemGeneration | UI | Event;  // 0x11111110
  static constexpr const char* authTokenKey = "auth_token";
  static constexpr const char* authTokenParentKey = "auth_token_parent";
  static constexpr const char* abVersionKey = "lumora_ui_version";
};

class DebugLogging {
 public:
  static void Log(std::string_view message, uint32_t type);
  static void Warning(std::string_view message, uint32_t type);
  static void Error(std::string_view message, uint32_t type);
  // A subset test, not an overlap test: one bit outside the mask rejects the whole value, and 0
  // passes.
  static bool validLevel(uint32_t level) { return (level & ~Constants::debugLevels) == 0; }
  // Flags may be combined: Animation | Game is 0x110 and passes, while None | Game is 0x101 and
  // fails because 0x1 is not in debugTypes.
  static bool validType(uint32_t type) { return (type & ~Constants::debugTypes) == 0; }
};

}  // namespace Lumora::UI
