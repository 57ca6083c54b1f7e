// The game's own content, as the build generates it for the reference
// service, decodes into worlds and stages without a single complaint, and
// every stage can be played: a known game type, a level, a spoken
// instruction, and unlocks that name stages of its own world.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/resources.h"
#include "tests/world/log_lines.h"
#include "world/world_bank.h"
#include "world/world_builder.h"

namespace {

using Marblemoor::Stage;
using Marblemoor::WorldBank;
using Marblemoor::WorldBuilder;
using nlohmann::json;

TEST(GameContentDecoding, EveryWorldAndStageOfTheGameDecodesAndCanBePlayed) {
  const std::filesystem::path file = std::filesystem::path(MM_BINARY_DIR) / "game-content" / "game.json";
  std::ifstream in(file);
  ASSERT_TRUE(in) << "the build makes " << file;
  const json game = json::parse(in);
  platform::Resources::SetRoots({(std::filesystem::path(MM_BINARY_DIR) / "assets").string()});
  worldtest::LogLines log;

  WorldBank::Clear();
  WorldBank::MakeWorlds(game.at("worlds"));
  EXPECT_EQ(WorldBank::GetWorlds().size(), 25u);
  std::map<int32_t, std::set<std::string>> stageIds;  // world -> its stage ids
  std::vector<Stage> stages;
  for (const json& object : game.at("stages")) {
    stages.push_back(WorldBuilder::ExtractStage(object));
    stageIds[stages.back().worldID].insert(stages.back().ID);
  }
  EXPECT_GE(stages.size(), 300u);
  for (const Stage& stage : stages) {
    SCOPED_TRACE("world " + std::to_string(stage.worldID) + " stage " + stage.ID);
    EXPECT_NE(WorldBank::GetWorld(stage.worldID), nullptr);
    EXPECT_NE(stage.gameType, Marblemoor::GameType::Null);
    EXPECT_GT(stage.levelID, 0);
    EXPECT_GT(stage.totalQuestions, 0);
    EXPECT_NE(stage.instructionAudio, nullptr) << stage.instructionAudioName;
    for (const std::string& next : stage.unlocks) EXPECT_EQ(stageIds[stage.worldID].count(next), 1u) << next;
  }
  EXPECT_EQ(log.Count(platform::LogKind::Warning), 0);
  EXPECT_EQ(log.Count(platform::LogKind::Error), 0);
  WorldBank::Clear();
  platform::Resources::SetRoots({});
}

}  // namespace
