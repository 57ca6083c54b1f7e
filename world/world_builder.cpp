/*
 * Turns one JSON stage record into a Stage. ExtractStage begins with a default Stage and
 * overwrites a field only when the JsonFields reader returns a value for its key, so a partial
 * record still gives a usable result. The helpers above it follow the same pattern for item kinds,
 * letter cases and content flags. Bad input is reported in the log and decoding carries on with
 * the next key.
 */
#include "world/world_builder.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "audio/feedback_bank.h"
#include "platform/log.h"
#include "world/json_fields.h"

namespace Marblemoor {

namespace {

using nlohmann::json;

// The names are compared exactly, so "Match" is found but "match" is not. A game type that the
// service may send needs a row here, or its stages keep the default type.
constexpr std::pair<std::string_view, GameType> kGameTypes[] = {
    {"Build", GameType::Build},         {"Match", GameType::Match}, {"Collect", GameType::Collect},
    {"Identify", GameType::Identify},   {"TrueOrFalse", GameType::TrueOrFalse},
    {"Sorting", GameType::Sorting},     {"Pair", GameType::Pair},   {"Fill", GameType::Fill},
};

// An empty result means that no row matched, which lets the caller tell an unknown name from a
// real type.
std::optional<GameType> ParseGameType(std::string_view text) {
  for (const auto& [name, type] : kGameTypes)
    if (name == text) return type;
  return std::nullopt;
}

std::optional<ItemCase> ParseCase(std::string_view text) {
  if (text == "Upper") return ItemCase::Upper;
  if (text == "Lower") return ItemCase::Lower;
  if (text == "AsIs") return ItemCase::AsIs;
  if (text == "Random") return ItemCase::Random;
  return std::nullopt;
}

// "optionType"/"answerType": unchanged when absent, None for an unknown text.
void ReadKind(const JsonFields& fields, std::string_view key, ItemType& kind) {
  if (auto text = fields.String(key)) kind = ItemTypeFromText(*text);
}

// "optionCase"/"answerCase": a text that names no case leaves it unchanged.
void ReadCase(const JsonFields& fields, std::string_view key, ItemCase& itemCase) {
  if (auto text = fields.String(key)) {
    if (auto parsed = ParseCase(*text)) {
      itemCase = *parsed;
    } else {
      fields.Warn(key, "names no case (\"" + *text + "\"); left unchanged");
    }
  }
}

// The prefix picks the side of the question: "option" reads "optionHasAudio" and "answer" reads
// "answerHasAudio". A flag that is absent leaves its member as the caller set it.
void ReadContents(const JsonFields& fields, std::string_view prefix, OptionContent& contents) {
  const std::string base(prefix);
  if (auto flag = fields.Bool(base + "HasAudio")) contents.hasAudio = *flag;
  if (auto flag = fields.Bool(base + "HasText")) contents.hasText = *flag;
  if (auto flag = fields.Bool(base + "HasImage")) contents.hasImage = *flag;
  if (auto flag = fields.Bool(base + "HasPhonemeAudio")) contents.hasPhoneme = *flag;
}

}  // namespace

Stage WorldBuilder::ExtractStage(const json& object) {
  Stage stage;
  // These values are set before the object check, so the stage returned for a value that is not an
  // object carries them too.
  stage.percentAnswersAtItemLevel = 0.5f;
  stage.optionContents = OptionContent{};
  stage.answerContents = OptionContent{};
  if (!object.is_object()) {
    platform::Log::Warning(std::string("Stage: expected a JSON object but got ") + object.type_name() +
                           "; empty stage used");
    return stage;
  }
  JsonFields fields(object, "Stage");
  // The id is read first so that the new subject names the stage in warnings about later keys. It
  // arrives as a number and is kept as text, so 41 becomes "41".
  if (auto id = fields.Int64("stageId")) {
    stage.ID = std::to_string(*id);
    fields.SetSubject("Stage " + stage.ID);
  }
  if (auto world = fields.Int32("worldId")) stage.worldID = *world;
  if (auto level = fields.Int32("levelId")) stage.levelID = *level;
  if (auto version = fields.Int32("version")) stage.version = *version;
  if (auto summary = fields.String("summary")) stage.summary = std::move(*summary);
  if (auto description = fields.String("description")) stage.description = std::move(*description);
  if (auto itemLevel = fields.Int32("itemLevel")) stage.itemLevel = *itemLevel;

  // An absent key, a value that is not a string and an unknown name all leave this empty, and so
  // end in the same error below.
  std::optional<GameType> gameType;
  if (const json* value = fields.Find("gameType"); value != nullptr && value->is_string()) {
    gameType = ParseGameType(value->get_ref<const std::string&>());
  }
  if (gameType) {
    stage.gameType = *gameType;
  } else {
    // World and stage id must have been read by now, as the message is built from them: world 3
    // and stage 41 give "3-41" followed by "ID#41". Decoding still continues after the error.
    platform::Log::Error("No valid GameType found for stage " + std::to_string(stage.worldID) + "-" + stage.ID +
                         "   ID#" + stage.ID);
  }

  ReadKind(fields, "optionType", stage.optionType);
  ReadContents(fields, "option", stage.optionContents);
  ReadKind(fields, "answerType", stage.answerType);
  ReadContents(fields, "answer", stage.answerContents);
  // An empty name counts as no instruction. The lookup has to come before the move, which takes
  // the text out of name.
  if (auto name = fields.String("instructionAudio"); name && !name->empty()) {
    stage.instructionAudio = FeedbackBank::GetInstruction(*name);
    stage.instructionAudioName = std::move(*name);
  }
  if (auto lifespan = fields.Float("optionLifespan")) stage.optionLifespan = *lifespan;
  if (auto shown = fields.Int32("optionsOnScreen")) stage.optionsOnScreen = *shown;
  if (auto total = fields.Int32("totalQuestions")) stage.totalQuestions = *total;
  // "Both" is stored as Real, and a text other than these two becomes Nonsense. Without the key
  // the default stays.
  if (auto nonsense = fields.String("nonsense")) {
    stage.nonsense = (*nonsense == "Real" || *nonsense == "Both") ? Nonsense::Real : Nonsense::Nonsense;
  }
  if (auto percent = fields.Float("percentAnswersAtItemLevel")) stage.percentAnswersAtItemLevel = *percent;
  if (auto percent = fields.Float("percentCorrectOptions")) stage.percentCorrectOptions = *percent;
  ReadCase(fields, "optionCase", stage.optionCase);
  ReadCase(fields, "answerCase", stage.answerCase);
  if (auto unlocks = fields.Strings("unlocks")) stage.unlocks = std::move(*unlocks);
  if (auto stars = fields.Int32("starsEarned")) stage.starsEarned = *stars;
  if (auto mastered = fields.Bool("isMastered")) stage.isMastered = *mastered;
  // The record says locked while the Stage says unlocked, so the value is inverted: "isLocked"
  // true gives unlocked false.
  if (auto locked = fields.Bool("isLocked")) stage.unlocked = !*locked;
  return stage;
}

}  // namespace Marblemoor
