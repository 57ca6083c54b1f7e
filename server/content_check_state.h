#pragma once
// Shared state of one content check (server/content_check*.cpp).
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "server/content_check.h"

namespace server::contentcheck {

using nlohmann::json;

struct StageRef {
  const json* stage = nullptr;
  int64_t world = 0;
  std::string id;  // stage id as text
  std::string Name() const { return "world " + std::to_string(world) + " stage " + id; }
};

struct State {
  std::filesystem::path dir;
  json game;
  ContentCheckReport* report = nullptr;
  std::set<std::string> words;  // the word list, lower case
  bool haveWords = false;
  std::map<std::string, const json*> items;  // first record of every id
  std::vector<StageRef> stages;
  std::map<std::string, int64_t> taughtIn;  // grapheme / tricky item id -> world
  // Lower-case text -> the first Word / HighFrequency record that writes it.
  std::map<std::string, const json*> wordByText, trickyByText;
  bool haveCurriculum = false;

  void Fault(const std::string& text) { report->faults.push_back(text); }
  const json& Level(const StageRef& s) const;
  const json* Item(const std::string& id) const {
    auto it = items.find(id);
    return it == items.end() ? nullptr : it->second;
  }
};

std::string Text(const json& j, const char* key);
std::vector<std::string> List(const json& j, const char* key);  // a text or an array of texts
std::string Lower(std::string s);
// Written letters of graphemes in order; "a_e" counts as its two letters
// around the grapheme after it.
std::string JoinGraphemes(const std::vector<std::string>& texts);
// The gaps of a text with gaps: each digit is one gap.
int Gaps(const std::string& wordOrder);

// What must be taught by `world` before the word can be read: its graphemes,
// or the tricky word itself. Empty when it is readable.
std::string Unreadable(const State& s, const std::string& word, int64_t world);

// The parts of the check.
void CheckStructure(State& s);
void CheckMedia(State& s);
void CheckItems(State& s);
void CheckTeachingOrder(State& s);
void CheckGames(State& s);
void CheckBooks(State& s);

}  // namespace server::contentcheck
