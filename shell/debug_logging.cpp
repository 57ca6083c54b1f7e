/*
 * Each method passes its message to the platform log at its own severity if both the level and the
 * caller's type pass the masks in Constants; otherwise the message is dropped silently.
 */
#include "shell/debug_logging.h"

#include "platform/log.h"

namespace Lumora::UI {

void DebugLogging::Log(std::string_view message, uint32_t type) {
  if (validLevel(DebugLevel_Log) && validType(type)) platform::Log::Info(message);
}
void DebugLogging::Warning(std::string_view message, uint32_t type) {
  if (validLevel(DebugLevel_Warning) && validType(type)) platform::Log::Warning(message);
}
void DebugLogging::Error(std::string_view message, uint32_t type) {
  if (validLevel(DebugLevel_Error) && validType(type)) platform::Log::Error(message);
}

}  // namespace Lumora::UI
