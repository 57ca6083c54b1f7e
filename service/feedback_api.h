#pragma once
// The feedback form's upload. The service has no feedback route yet: the
// form's answers are accepted and nothing is sent.
#include <string>
#include <utility>
#include <vector>

namespace Lumora::API {

class FeedbackAPI {
 public:
  // pairs: the form's questions with their answers; email lower-cased.
  static void uploadFeedback(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& email);
};

}  // namespace Lumora::API
