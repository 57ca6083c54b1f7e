#include "service/feedback_api.h"

#include "platform/log.h"

namespace Lumora::API {

void FeedbackAPI::uploadFeedback(const std::vector<std::pair<std::string, std::string>>&, const std::string&) {
  // The answers and the address are not logged: they are a family's words.
  platform::Log::Error("uploadFeedback() has not been implemented");
}

}  // namespace Lumora::API
