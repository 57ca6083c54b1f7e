// Decoding stage records from the service's JSON.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/resources.h"
#include "tests/content/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/world/log_lines.h"
#include "world/world_builder.h"

namespace {

using Marblemoor::GameType;
using Marblemoor::ItemCase;
using Marblemoor::ItemType;
using Marblemoor::Nonsense;
using Marblemoor::Stage;
using Marblemoor::WorldBuilder;
using nlohmann::json;
using platform::LogKind;

// The audio, image and phoneme flags of the options are the opposite of the answers', so reading
// one set from the other's keys would show. The stage's own id is a number here while the unlocks
// are texts, and both come out as text.
json FullStage() {
  return json::parse(R"({
    "stageId": 14, "worldId": 2, "levelId": 31, "version": 4,
    "summary": "Sounds", "description": "Find the sound", "itemLevel": 7,
    "gameType": "Build", "optionType": "Grapheme",
    "optionHasAudio": true, "optionHasText": true, "optionHasImage": false, "optionHasPhonemeAudio": true,
    "answerType": "Word",
    "answerHasAudio": false, "answerHasText": true, "answerHasImage": true, "answerHasPhonemeAudio": false,
    "instructionAudio": "build_letters", "optionLifespan": 3.5, "optionsOnScreen": 6, "totalQuestions": 10,
    "nonsense": "Nonsense", "percentAnswersAtItemLevel": 0.75, "percentCorrectOptions": 0.25,
    "optionCase": "Lower", "answerCase": "AsIs", "unlocks": ["15", "16"],
    "starsEarned": 2, "isMastered": true, "isLocked": false
  })");
}

TEST(StageDecoding, EveryFieldOfAFullRecord) {
  testsupport::TempDir assets;
  // The clip has to exist under the root before decoding, since the stage comes back with its
  // instruction already loaded. The name "build_letters" is matched to this path, with the folders
  // and the .wav ending added.
  assets.Write("Feedback/Instruction/build_letters.wav", mediatest::ToneWav());
  platform::Resources::SetRoots({assets.path().string()});
  worldtest::LogLines log;

  const Stage stage = WorldBuilder::ExtractStage(FullStage());

  EXPECT_EQ(stage.ID, "14");
  EXPECT_EQ(stage.worldID, 2);
  EXPECT_EQ(stage.levelID, 31);
  EXPECT_EQ(stage.version, 4);
  EXPECT_EQ(stage.summary, "Sounds");
  EXPECT_EQ(stage.description, "Find the sound");
  EXPECT_EQ(stage.itemLevel, 7);
  EXPECT_EQ(stage.gameType, GameType::Build);
  EXPECT_EQ(stage.optionType, ItemType::Grapheme);
  EXPECT_TRUE(stage.optionContents.hasAudio);
  EXPECT_TRUE(stage.optionContents.hasText);
  EXPECT_FALSE(stage.optionContents.hasImage);
  EXPECT_TRUE(stage.optionContents.hasPhoneme);
  EXPECT_EQ(stage.answerType, ItemType::Word);
  EXPECT_FALSE(stage.answerContents.hasAudio);
  EXPECT_TRUE(stage.answerContents.hasText);
  EXPECT_TRUE(stage.answerContents.hasImage);
  EXPECT_FALSE(stage.answerContents.hasPhoneme);
  EXPECT_EQ(stage.instructionAudioName, "build_letters");
  // An assertion and not an expectation, because the next line dereferences the clip.
  ASSERT_NE(stage.instructionAudio, nullptr);
  EXPECT_GT(stage.instructionAudio->length(), 0.0f);
  EXPECT_FLOAT_EQ(stage.optionLifespan, 3.5f);
  EXPECT_EQ(stage.optionsOnScreen, 6);
  EXPECT_EQ(stage.totalQuestions, 10);
  EXPECT_EQ(stage.nonsense, Nonsense::Nonsense);
  EXPECT_FLOAT_EQ(stage.percentAnswersAtItemLevel, 0.75f);
  EXPECT_FLOAT_EQ(stage.percentCorrectOptions, 0.25f);
  EXPECT_EQ(stage.optionCase, ItemCase::Lower);
  EXPECT_EQ(stage.answerCase, ItemCase::AsIs);
  EXPECT_EQ(stage.unlocks, (std::vector<std::string>{"15", "16"}));
  EXPECT_EQ(stage.starsEarned, 2);
  EXPECT_TRUE(stage.isMastered);
  EXPECT_TRUE(stage.unlocked);
  EXPECT_EQ(log.Count(LogKind::Warning) + log.Count(LogKind::Error), 0);
  // The roots are shared by the whole process, so they are reset before the temporary folder is
  // removed and a later test looks there.
  platform::Resources::SetRoots({});
}

// Several defaults are not zero: both item types are Letter, both cases are Upper, nonsense is
// Real and the share of answers at item level is 0.5. A missing lock flag leaves the stage locked.
TEST(StageDecoding, AnEmptyObjectTakesEveryDefaultAndIsLocked) {
  worldtest::LogLines log;
  const Stage stage = WorldBuilder::ExtractStage(json::object());
  EXPECT_EQ(stage.ID, "");
  EXPECT_EQ(stage.worldID, 0);
  EXPECT_EQ(stage.levelID, 0);
  EXPECT_EQ(stage.version, 0);
  EXPECT_EQ(stage.itemLevel, 0);
  EXPECT_EQ(stage.gameType, GameType::Null);
  EXPECT_EQ(stage.optionType, ItemType::Letter);
  EXPECT_EQ(stage.answerType, ItemType::Letter);
  // Runs over both content sets, so a single flag set in either one fails the test.
  for (const auto* contents : {&stage.optionContents, &stage.answerContents}) {
    EXPECT_FALSE(contents->hasAudio || contents->hasText || contents->hasImage || contents->hasPhoneme);
  }
  EXPECT_EQ(stage.instructionAudio, nullptr);
  EXPECT_EQ(stage.optionLifespan, 0.0f);
  EXPECT_EQ(stage.optionsOnScreen, 0);
  EXPECT_EQ(stage.totalQuestions, 0);
  EXPECT_EQ(stage.nonsense, Nonsense::Real);
  EXPECT_FLOAT_EQ(stage.percentAnswersAtItemLevel, 0.5f);
  EXPECT_EQ(stage.percentCorrectOptions, 0.0f);
  EXPECT_EQ(stage.optionCase, ItemCase::Upper);
  EXPECT_EQ(stage.answerCase, ItemCase::Upper);
  EXPECT_TRUE(stage.unlocks.empty());
  EXPECT_EQ(stage.starsEarned, 0);
  EXPECT_FALSE(stage.isMastered);
  EXPECT_FALSE(stage.unlocked);
  // The missing game type is the only complaint.
  EXPECT_EQ(log.Texts(LogKind::Error), std::vector<std::string>{"No valid GameType found for stage 0-   ID#"});
  // Absent keys are silent; a warning is for a key that is present with a value of the wrong type.
  // In the error line above, the missing world prints as 0 and the missing stage id as nothing,
  // which gives "0-   ID#".
  EXPECT_EQ(log.Count(LogKind::Warning), 0);
}

TEST(StageDecoding, GameTypeTexts) {
  const struct {
    const char* text;
    GameType type;
  } cases[] = {
      {"Build", GameType::Build},   {"Match", GameType::Match},     {"Collect", GameType::Collect},
      {"Identify", GameType::Identify}, {"TrueOrFalse", GameType::TrueOrFalse}, {"Sorting", GameType::Sorting},
      {"Pair", GameType::Pair},     {"Fill", GameType::Fill},
  };
  for (const auto& c : cases) {
    // A new recorder for each case, so an error from one text is not counted against the next.
    worldtest::LogLines log;
    const Stage stage = WorldBuilder::ExtractStage({{"stageId", 3}, {"worldId", 1}, {"gameType", c.text}});
    EXPECT_EQ(stage.gameType, c.type) << c.text;
    EXPECT_EQ(log.Count(LogKind::Error), 0) << c.text;
  }
}

// The match is exact and minds case, so "build" fails although "Build" is known. An empty text and
// a number end in the same error as an unknown word.
TEST(StageDecoding, AnUnknownGameTypeStaysNullWithTheErrorLine) {
  for (const json& gameType : {json("Segment"), json("build"), json(""), json(5)}) {
    worldtest::LogLines log;
    const Stage stage = WorldBuilder::ExtractStage({{"stageId", 12}, {"worldId", 3}, {"gameType", gameType}});
    EXPECT_EQ(stage.gameType, GameType::Null) << gameType;
    // The line is built from the record's own ids: world 3 and stage 12 give "3-12", and the stage
    // id comes again after "ID#". Comparing the whole list also proves that no second error was
    // written.
    EXPECT_EQ(log.Texts(LogKind::Error), std::vector<std::string>{"No valid GameType found for stage 3-12   ID#12"})
        << gameType;
  }
}

// Absent and unknown differ here: a missing key keeps the default Letter, while a text that names
// no type gives None. "letter" counts as unknown because of its small first letter.
TEST(StageDecoding, KindTextsAbsentKnownAndUnknown) {
  const Stage known = WorldBuilder::ExtractStage({{"optionType", "StartPhoneme"}, {"answerType", "Rhyming"}});
  EXPECT_EQ(known.optionType, ItemType::StartPhoneme);
  EXPECT_EQ(known.answerType, ItemType::Rhyming);
  const Stage unknown = WorldBuilder::ExtractStage({{"optionType", "Picture"}, {"answerType", "letter"}});
  EXPECT_EQ(unknown.optionType, ItemType::None);
  EXPECT_EQ(unknown.answerType, ItemType::None);
  const Stage absent = WorldBuilder::ExtractStage({{"gameType", "Match"}});
  EXPECT_EQ(absent.optionType, ItemType::Letter);
  EXPECT_EQ(absent.answerType, ItemType::Letter);
}

TEST(StageDecoding, NonsenseAndCaseTexts) {
  const struct {
    const char* text;
    Nonsense nonsense;
  } nonsense[] = {{"Real", Nonsense::Real}, {"Both", Nonsense::Real}, {"Nonsense", Nonsense::Nonsense},
                  {"real", Nonsense::Nonsense}, {"", Nonsense::Nonsense}};
  // "Real" and "Both" give Real, and the other texts tried, even "real" and the empty one, give
  // Nonsense. A missing key is different again and gives Real, as the empty object's test shows.
  for (const auto& c : nonsense) {
    EXPECT_EQ(WorldBuilder::ExtractStage({{"nonsense", c.text}}).nonsense, c.nonsense) << c.text;
  }
  const struct {
    const char* text;
    ItemCase itemCase;
  } cases[] = {{"Upper", ItemCase::Upper}, {"Lower", ItemCase::Lower}, {"AsIs", ItemCase::AsIs},
               {"Random", ItemCase::Random}, {"lower", ItemCase::Upper}, {"Title", ItemCase::Upper}};
  // The same text goes to both keys, so the option and answer cases are checked to follow one
  // rule. Texts that match no case exactly, such as "lower" and "Title", fall back to Upper.
  for (const auto& c : cases) {
    const Stage stage = WorldBuilder::ExtractStage({{"optionCase", c.text}, {"answerCase", c.text}});
    EXPECT_EQ(stage.optionCase, c.itemCase) << c.text;
    EXPECT_EQ(stage.answerCase, c.itemCase) << c.text;
  }
}

// The record says locked and the stage says unlocked, so false becomes true. A null flag counts as
// locked, the same as a missing one.
TEST(StageDecoding, TheLockFlagIsInverted) {
  EXPECT_TRUE(WorldBuilder::ExtractStage({{"isLocked", false}}).unlocked);
  EXPECT_FALSE(WorldBuilder::ExtractStage({{"isLocked", true}}).unlocked);
  EXPECT_FALSE(WorldBuilder::ExtractStage({{"isLocked", nullptr}}).unlocked);
}

TEST(StageDecoding, WrongTypesKeepDefaultsWithOneWarningEach) {
  worldtest::LogLines log;
  // Values are not converted between kinds: the text "2" is no number, true is no count and 1 is
  // no flag. 1.5 fails because it is not whole, and 4294967296 because it is 2 to the power 32,
  // too large for 32 bits. Cut down to 32 bits it would be 0, the same as the default, so the
  // warning is what shows that it was refused.
  const json object = json::parse(R"({
    "stageId": 9, "gameType": "Pair", "worldId": "2", "levelId": 1.5, "version": 4294967296,
    "optionsOnScreen": true, "optionHasText": "yes", "answerType": 3, "optionLifespan": "long",
    "percentAnswersAtItemLevel": [1], "unlocks": {"a": 1}, "isMastered": 1, "isLocked": "no",
    "starsEarned": 2.0, "totalQuestions": 8
  })");
  const Stage stage = WorldBuilder::ExtractStage(object);
  EXPECT_EQ(stage.ID, "9");
  EXPECT_EQ(stage.gameType, GameType::Pair);
  EXPECT_EQ(stage.worldID, 0);
  EXPECT_EQ(stage.levelID, 0);
  EXPECT_EQ(stage.version, 0);
  EXPECT_EQ(stage.optionsOnScreen, 0);
  EXPECT_FALSE(stage.optionContents.hasText);
  EXPECT_EQ(stage.answerType, ItemType::Letter);
  EXPECT_EQ(stage.optionLifespan, 0.0f);
  EXPECT_FLOAT_EQ(stage.percentAnswersAtItemLevel, 0.5f);
  EXPECT_TRUE(stage.unlocks.empty());
  EXPECT_FALSE(stage.isMastered);
  EXPECT_FALSE(stage.unlocked);
  // A whole number written with a fraction counts; the fields around a bad
  // one are still read.
  EXPECT_EQ(stage.starsEarned, 2);
  EXPECT_EQ(stage.totalQuestions, 8);
  const auto warnings = log.Texts(LogKind::Warning);
  // One for each of the eleven bad values; stageId, gameType, starsEarned and totalQuestions are
  // good and add none.
  EXPECT_EQ(warnings.size(), 11u);
  for (const char* key : {"\"worldId\"", "\"levelId\"", "\"version\"", "\"optionsOnScreen\"", "\"optionHasText\"",
                          "\"answerType\"", "\"optionLifespan\"", "\"percentAnswersAtItemLevel\"", "\"unlocks\"",
                          "\"isMastered\"", "\"isLocked\""}) {
    // The key is searched for with its quotes, and it must turn up in exactly one warning, so a
    // field that warned twice or under another's name would fail.
    int mentions = 0;
    for (const auto& w : warnings) mentions += w.find(key) != std::string::npos ? 1 : 0;
    EXPECT_EQ(mentions, 1) << key;
  }
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // warnings carry the stage id, including those for keys that come before others in the record.
  for (const auto& w : warnings) EXPECT_EQ(w.rfind("Stage 9: ", 0), 0u) << w;
  EXPECT_EQ(log.Count(LogKind::Error), 0);
}

TEST(StageDecoding, UnlocksTakeTextsNumbersAndASingleText) {
  worldtest::LogLines log;
  // A single text is taken as a list of one, without a warning.
  EXPECT_EQ(WorldBuilder::ExtractStage({{"unlocks", "7"}}).unlocks, std::vector<std::string>{"7"});
  EXPECT_EQ(log.Count(LogKind::Warning), 0);
  // The number 4 becomes the text "4", and null and true are dropped with the order of the rest
  // kept. Two entries are dropped but one warning is expected, so the warning is for the list and
  // not for the entry.
  const Stage mixed = WorldBuilder::ExtractStage(json::parse(R"({"unlocks": ["3", 4, null, true, "5"]})"));
  EXPECT_EQ(mixed.unlocks, (std::vector<std::string>{"3", "4", "5"}));
  EXPECT_EQ(log.Count(LogKind::Warning), 1);
}

TEST(StageDecoding, ANonObjectGivesAnEmptyStageAndAWarning) {
  // An array, a text, null and a number are all refused in the same way: one warning, and a stage
  // that still holds its defaults, such as the 0.5 checked below.
  for (const json& value : {json::array({1, 2}), json("stage"), json(nullptr), json(3)}) {
    worldtest::LogLines log;
    const Stage stage = WorldBuilder::ExtractStage(value);
    EXPECT_EQ(stage.ID, "");
    EXPECT_FLOAT_EQ(stage.percentAnswersAtItemLevel, 0.5f);
    EXPECT_EQ(log.Count(LogKind::Warning), 1) << value;
  }
}

TEST(StageDecoding, AnInstructionNameWithNoRecordedLineGivesNoClip) {
  // The folder stays empty, so no name can find a clip, whether it is a plain one or has path
  // parts in it.
  testsupport::TempDir assets;
  platform::Resources::SetRoots({assets.path().string()});
  for (const char* name : {"no_such_line_here", "../secret", "a/b"}) {
    const Stage stage = WorldBuilder::ExtractStage({{"instructionAudio", name}});
    EXPECT_EQ(stage.instructionAudio, nullptr) << name;
    // The name is kept as sent even when it leads to no clip, so what was asked for can still be
    // reported.
    EXPECT_EQ(stage.instructionAudioName, name);
  }
  platform::Resources::SetRoots({});
}

}  // namespace
