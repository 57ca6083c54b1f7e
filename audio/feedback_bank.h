#pragma once
// The recorded lines and tones, found by group folder and an exact key:
// the built-in audio resource "Feedback/" + folder + "/" + key.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/audio_clip.h"
#include "shell/class_singleton.h"

namespace Marblemoor {

class FeedbackBank : public Lumora::UI::ClassSingleton<FeedbackBank> {
 public:
  static constexpr const char* kTones = "Tone/wav";
  static constexpr const char* kPhrases = "Phrase";
  static constexpr const char* kInstructions = "Instruction";
  static constexpr const char* kWarnings = "Warning";

  // The clip, or null (one log line) when there is none. A key must be one
  // path segment: keys with "/", "\\" or ".." (instruction keys come from
  // the service) find nothing.
  static std::shared_ptr<platform::AudioClip> GetFeedback(const std::string& folder, const std::string& key);
  static std::shared_ptr<platform::AudioClip> GetTone(const std::string& key) { return GetFeedback(kTones, key); }
  static std::shared_ptr<platform::AudioClip> GetPhrase(const std::string& key) { return GetFeedback(kPhrases, key); }
  static std::shared_ptr<platform::AudioClip> GetInstruction(const std::string& key) {
    return GetFeedback(kInstructions, key);
  }
  static std::shared_ptr<platform::AudioClip> GetWarning(const std::string& key) { return GetFeedback(kWarnings, key); }
  // One line of the list, chosen uniformly, looked up in the folder; null
  // (and one log line) for an empty list.
  static std::shared_ptr<platform::AudioClip> GetRandom(const std::string& folder,
                                                        std::span<const std::string_view> keys);
};

}  // namespace Marblemoor
