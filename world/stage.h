#pragma once
// One stage of a world: a mini-game over the items of one level, with the
// settings the game plays under and the player's result on it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/item_types.h"
#include "platform/audio_clip.h"

namespace Marblemoor {

struct Stage {
  std::string ID;            // the decimal text of "stageId"; empty when none came
  int32_t worldID = 0;
  int32_t levelID = 0;       // whose items it plays and whose progress it records
  int32_t version = 0;       // sent with the stage attempt
  std::string summary;       // carried
  std::string description;   // carried
  int32_t itemLevel = 0;     // carried
  GameType gameType = GameType::Null;
  // A record that names no kind keeps the first kind; an unknown kind text
  // gives None.
  ItemType optionType = ItemType::Letter;
  OptionContent optionContents;
  ItemType answerType = ItemType::Letter;
  OptionContent answerContents;
  std::string instructionAudioName;  // the voice line named by "instructionAudio"
  std::shared_ptr<platform::AudioClip> instructionAudio;  // the spoken instruction, or null
  float optionLifespan = 0;  // seconds a moving option lives
  int32_t optionsOnScreen = 0;
  int32_t totalQuestions = 0;
  Nonsense nonsense = Nonsense::Real;  // carried
  float percentAnswersAtItemLevel = 0.5f;  // carried
  float percentCorrectOptions = 0;         // carried
  ItemCase optionCase = ItemCase::Upper;
  ItemCase answerCase = ItemCase::Upper;
  std::vector<std::string> unlocks;  // stage ids that mastering this one opens
  int32_t starsEarned = 0;           // the player's best, 0 to 3
  bool isMastered = false;
  bool unlocked = false;             // the stage can be played
};

}  // namespace Marblemoor
