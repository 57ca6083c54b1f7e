#pragma once
// Turns the curriculum into what the service serves: world and stage
// records, every level's question entries (item records with their
// "options"), store items, and the list of media files the items name.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model.h"

namespace mmcontent {

using Json = nlohmann::ordered_json;

struct MediaLine {
  std::string file;     // "word_cat" -> audio/word_cat.wav
  std::string text;     // what espeak-ng says
  bool phonemes = false;  // text is phoneme input
  int speed = 135;
};

struct GameContent {
  Json game;                                 // game.json
  std::map<std::string, MediaLine> voice;    // by file name
  std::vector<std::string> pictures;         // picture names used
};

// Throws TableError (stages.tsv, with the stage) when a recipe cannot be
// filled from what its world teaches.
GameContent BuildGame(const Curriculum& c, const std::string& version);

// Media file names.
std::string SoundFile(const std::string& phoneme);
std::string WordFile(const std::string& word);

}  // namespace mmcontent
