/*
 * Turns a group folder and a key into an audio resource path and loads it, so "Phrase" with "nice"
 * loads "Feedback/Phrase/nice". Random picks go through the same key check as direct ones.
 */
#include "audio/feedback_bank.h"

#include "platform/log.h"
#include "shell/collection_utils.h"

namespace Marblemoor {

std::shared_ptr<platform::AudioClip> FeedbackBank::GetFeedback(const std::string& folder, const std::string& key) {
  // Refuses ".." anywhere in the key, even inside a longer name, so no key can leave its folder.
  if (key.empty() || key.find_first_of("/\\") != std::string::npos || key.find("..") != std::string::npos) {
    platform::Log::Warning("No feedback line for the key \"" + key + "\" in " + folder);
    return nullptr;
  }
  return platform::LoadAudioResource("Feedback/" + folder + "/" + key);
}

std::shared_ptr<platform::AudioClip> FeedbackBank::GetRandom(const std::string& folder,
                                                             std::span<const std::string_view> keys) {
  const std::string_view key = Lumora::UI::CollectionUtils::RandomMemberOfArray(keys);
  if (key.empty()) return nullptr;  // an empty list, logged by the pick
  return GetFeedback(folder, std::string(key));
}

}  // namespace Marblemoor
