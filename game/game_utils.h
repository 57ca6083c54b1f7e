#pragma once
// The stage rules every mini-game plays under, and the state of the stage
// being played: lives, the progress meter ("bucket"), accuracy, stars, the
// placement test, the connection check, the attempt's timing, store items
// used, and the routine that ends a stage. Class-level: one stage is played
// at a time, and the stage map, world select, the completion screen and the
// store read it.
//
// A mini-game calls StartGame when its scene starts; NextQuestion and
// StartQuestionTimer for each question; Correct or Incorrect for each
// answer; starts GameCompleteRoutine when the stage is over; and
// GameDestroy when its scene goes away.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/item_types.h"
#include "platform/audio_clip.h"
#include "platform/routine.h"
#include "service/stage_attempt.h"
#include "service/stage_progress.h"
#include "world/stage.h"

namespace Marblemoor {

class Option;

class GameUtils {
 public:
  using DateTime = Lumora::API::DateTime;

  static inline std::optional<Stage> stage;
  static inline std::string stageAttemptID;
  static inline std::optional<DateTime> stageStartTime;
  static inline DateTime questionStartTime{};
  // The font of option and answer texts (a resource path), once found.
  static inline std::string defaultFont;
  static inline float pauseGameComplete = 0.25f;
  static inline float accuracy = 0;
  static inline float bucketRatio = 0;
  static inline float accuracyMidGoal = 0.75f;
  static inline int32_t maxLives = 5;
  static inline int32_t curLives = 0;
  static inline float correct = 0;
  static inline int32_t incorrect = 0;
  static inline int32_t questionNumber = 0;
  static inline int32_t bucketSize = 10;
  static inline int32_t bucketPosition = 0;
  static inline int32_t questionsAsked = 0;
  static inline std::vector<std::string> itemsUsed;
  static inline bool retryInternet = false;
  static inline bool isLastStage = false;
  static inline bool backedOut = false;
  static inline std::optional<Lumora::API::StageProgress> oldStageProgress;
  static inline int64_t oldStarsEarned = 0;
  static inline bool gamePaused = false;
  static inline bool isPlacementTest = false;
  static inline int32_t placementQuestionsTotal = 0;
  static inline int32_t placementQuestions = 0;
  static inline int32_t placementLives = 2;
  static inline int32_t placementQuestionsWrong = 0;
  static inline std::shared_ptr<platform::AudioClip> heartSound;
  static inline std::shared_ptr<platform::AudioClip> buySound;

  static constexpr const char* kDefaultFont = "Fonts/Andika/AndikaNewBasicRegular";

  static void StartGame();
  static void NextQuestion() { ++questionsAsked; }
  static void StartQuestionTimer();
  static void SetBucketSize(int32_t newSize) { bucketSize = newSize; }
  static void Correct(float toAdd);
  static void Incorrect();
  static int GetStars();
  static int32_t GetLives() { return curLives; }
  static bool CanAddHeart() { return curLives < maxLives; }
  static void AddHeart();
  static float GetAccuracy() { return accuracy; }
  static float GetBucketRatio() { return bucketRatio; }
  static int32_t GetQuestionNumber() { return questionNumber; }
  static void UseItem(const std::string& itemId) { itemsUsed.push_back(itemId); }
  static void BuyItem(const std::string& itemId);
  static void AddBook(const nlohmann::json& storeItem);
  static void CheckPlacementTest();
  static void WipePlacementTest();
  static std::string GetCase(const std::string& input, ItemCase caseSettings);
  // A world's monster by name: the world record's, else the one of the
  // world the stage map shows.
  static std::string MonsterOfWorld(int world);
  // Ends the stage: usage event, "gameOver", the stars, the world's stars,
  // a short pause, then the completion screen. Nothing in a placement test.
  static platform::Routine GameCompleteRoutine();
  static void GameDestroy();
  static void CheatWin(int stars);
  static bool TestConnection();
  static void NoConnection();
  static void PauseGame(bool paused) { gamePaused = paused; }
  static void BackOut();
  static void ToggleOption(Option& option, bool locked);

  // The usage event "game" + game type + suffix with "world" and "stage".
  static void SendGameEvent(const std::string& suffix, bool withStars = false);
  // Loads the built-in sounds and finds the font (once).
  static void LoadResources();
  // Connects the router, the audio controller and the player profile to
  // these rules (the base scene does it once).
  static void InstallHooks();
  // Back to the values at process start (tests).
  static void Reset();
};

}  // namespace Marblemoor
