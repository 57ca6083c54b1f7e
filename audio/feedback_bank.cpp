#include "audio/feedback_bank.h"

#include "platform/log.h"

namespace Marblemoor {

std::shared_ptr<platform::AudioClip> FeedbackBank::GetFeedback(const std::string& folder, const std::string& key) {
  if (key.empty() || key.find_first_of("/\\") != std::string::npos || key.find("..") != std::string::npos) {
    platform::Log::Warning("No feedback line for the key \"" + key + "\" in " + folder);
    return nullptr;
  }
  return platform::LoadAudioResource("Feedback/" + folder + "/" + key);
}

}  // namespace Marblemoor
