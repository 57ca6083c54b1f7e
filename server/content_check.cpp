/*
 * Checks a content folder and collects what is wrong as a list of fault texts plus some counts.
 * CheckContent loads game.json into a State, adds the word list and the curriculum, and hands that
 * State to one check after another; a fault is noted and the checking goes on, except when the
 * file is missing or the loader rejects it. CheckStructure has to run first, because it fills the
 * stage list, the item map and the word lookups the later checks use. CheckContentMain turns the
 * report into printed lines and an exit code.
 */
#include "server/content_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>

#include "server/content_check_state.h"
#include "server/content_media.h"
#include "server/content_spelling.h"
#include "server/game_content.h"

namespace server {
namespace contentcheck {
namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::set<std::string> kThemes{"water", "cave", "forest", "moor", "sky", "winter"};
// Written in lower case, because CheckStructure lowers a world's monster name before looking it
// up; themes are compared as they stand.
const std::set<std::string> kMonsters{"ack",   "bood", "caga",  "dindow", "elp",    "frug", "grimp",
                                      "hender", "ippa", "jig",  "ko",     "laz",    "marf", "nim",
                                      "obb",   "pesh", "quamp", "rikken", "thup",   "urg",  "vorp",
                                      "wibbin", "xar", "yeep",  "zababa"};
// CheckStage picks its rules by these same spellings, so a game added here needs a branch there
// too.
const std::vector<std::string> kGames{"Build", "Match", "Collect", "Identify", "TrueOrFalse", "Sorting", "Pair", "Fill"};

void Remember(State& s, const json& item) {
  if (!item.is_object()) return;
  const std::string id = Text(item, "id");
  if (id.empty()) return;
  // The first record of an id stays. The map holds a pointer into the game document, so that
  // document must not be changed or moved while the items are in use.
  auto [it, added] = s.items.emplace(id, &item);
  if (added) return;
  // One id, one item: records of an id may differ only in being an answer.
  json a = *it->second, b = item;
  for (json* j : {&a, &b}) {
    j->erase("isAnswer");
    j->erase("options");
  }
  if (a != b) s.Fault("item " + id + " has two different records");
}

}  // namespace

// Levels are keyed by their number as text, so levelId 12 looks up "12". An unknown level gives a
// shared empty array, which is static so that the returned reference stays valid.
const json& State::Level(const StageRef& st) const {
  static const json kEmpty = json::array();
  const std::string level = std::to_string(st.stage->value("levelId", 0));
  auto it = game["levels"].find(level);
  return it == game["levels"].end() ? kEmpty : *it;
}

std::string Text(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A single string counts as a list of one. An array element that is not a string becomes an empty
// string instead of being skipped, so ["a", 5] still has two entries and positions do not shift.
std::vector<std::string> List(const json& j, const char* key) {
  std::vector<std::string> out;
  auto it = j.find(key);
  if (it == j.end()) return out;
  if (it->is_string()) out.push_back(it->get<std::string>());
  if (it->is_array()) {
    for (const json& e : *it) out.push_back(e.is_string() ? e.get<std::string>() : std::string());
  }
  return out;
}

std::string Lower(std::string s) {
  // The cast matters: std::tolower is undefined for the negative values a plain char can have.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string JoinGraphemes(const std::vector<std::string>& texts) { return contentspelling::JoinGraphemes(texts); }

// Each digit from 1 to 9 marks one gap, so "a1b2" has two; a 0 is not counted.
int Gaps(const std::string& wordOrder) {
  return static_cast<int>(std::count_if(wordOrder.begin(), wordOrder.end(), [](char c) { return c >= '1' && c <= '9'; }));
}

// Worlds and themes, the stage graphs and the levels they name.
void CheckStructure(State& s) {
  std::map<std::string, std::set<std::string>> gamesByTheme;
  // Filled from the worlds before the stages are read, since each stage finds its theme through
  // its world.
  std::map<int64_t, std::string> themeOf;
  for (const json& w : s.game["worlds"]) {
    const int64_t id = w.value("worldId", 0);
    ++s.report->worlds;
    const std::string theme = Text(w, "theme"), monster = Lower(Text(w, "monster"));
    if (!kThemes.count(theme)) s.Fault("world " + std::to_string(id) + " has the unknown theme '" + theme + "'");
    if (!kMonsters.count(monster)) s.Fault("world " + std::to_string(id) + " has the unknown monster '" + monster + "'");
    themeOf[id] = theme;
  }
  std::map<int64_t, std::vector<StageRef>> byWorld;
  for (const json& st : s.game["stages"]) {
    StageRef ref{&st, st.value("worldId", int64_t{0}), std::to_string(st.value("stageId", int64_t{0}))};
    byWorld[ref.world].push_back(ref);
    s.stages.push_back(ref);
    const std::string game = Text(st, "gameType");
    if (std::find(kGames.begin(), kGames.end(), game) == kGames.end()) {
      s.Fault(ref.Name() + " has the game type '" + game + "', which no mini-game plays");
    }
    gamesByTheme[themeOf[ref.world]].insert(game);
    if (s.Level(ref).empty()) s.Fault(ref.Name() + " plays level " + std::to_string(st.value("levelId", 0)) + ", which has no items");
  }
  for (const json& w : s.game["worlds"]) {
    const int64_t id = w.value("worldId", 0);
    std::set<std::string> placement;
    for (const json& p : w.value("placementStages", json::array())) {
      if (p.is_number_integer()) placement.insert(std::to_string(p.get<int64_t>()));
    }
    // Only worlds from 2 upwards must have placement stages; world 1 may do without.
    if (id >= 2 && placement.empty()) s.Fault("world " + std::to_string(id) + " has no placement stages");
    std::map<std::string, const json*> stages;
    for (const StageRef& r : byWorld[id]) stages[r.id] = r.stage;
    if (!stages.count("1")) {
      s.Fault("world " + std::to_string(id) + " has no stage 1, where its map starts");
      // The stages of such a world are counted neither as map stages nor as placement stages.
      continue;
    }
    // Walks the unlock graph breadth first from stage 1. If 1 unlocks 2 and 2 unlocks 1 and 3, the
    // set ends as 1, 2, 3: a stage is queued only when it is new to the set, so a loop in the
    // graph still ends. Unlocks naming a stage this world lacks are passed over.
    std::set<std::string> reached{"1"};
    std::deque<std::string> todo{"1"};
    while (!todo.empty()) {
      const json* st = stages[todo.front()];
      todo.pop_front();
      for (const std::string& next : List(*st, "unlocks")) {
        if (stages.count(next) && reached.insert(next).second) todo.push_back(next);
      }
    }
    for (const auto& [sid, st] : stages) {
      // Being reached is tested first, so a stage that is both on the map and a placement stage is
      // counted once, as a map stage.
      if (reached.count(sid)) {
        ++s.report->mapStages;
      } else if (placement.count(sid)) {
        ++s.report->placementStages;
      } else {
        s.Fault("world " + std::to_string(id) + " stage " + sid +
                " cannot be reached from stage 1 and is no placement stage");
      }
    }
  }
  // Only themes that some stage belongs to are in this map, and each of them must offer every game
  // in kGames.
  for (const auto& [theme, games] : gamesByTheme) {
    for (const std::string& g : kGames) {
      if (!games.count(g)) s.Fault("no world of the theme '" + theme + "' has a " + g + " stage");
    }
  }
  // Store: a book for every world.
  std::set<int64_t> books;
  for (const char* list : {"storeItems", "books"}) {
    // The call to value returns a copy of the list, so no pointer to one of these items may be
    // kept, unlike the items given to Remember.
    for (const json& item : s.game.value(list, json::array())) {
      // A book's effectQuantity is read as the number of the world it belongs to.
      if (Text(item, "effectType") == "Book") books.insert(item.value("effectQuantity", int64_t{0}));
      if (item.value("cost", 0) <= 0) s.Fault("store item " + Text(item, "_id") + " costs nothing");
    }
  }
  for (const json& w : s.game["worlds"]) {
    if (!books.count(w.value("worldId", int64_t{0}))) {
      s.Fault("world " + std::to_string(w.value("worldId", 0)) + " has no book in the store");
    }
  }
  for (const StageRef& r : s.stages) {
    for (const json& entry : s.Level(r)) {
      Remember(s, entry);
      if (auto opts = entry.find("options"); opts != entry.end() && opts->is_array()) {
        for (const json& o : *opts) Remember(s, o);
      }
    }
  }
  // Counted before the dictionary is added below; moving this after it would count words that no
  // level uses.
  for (const auto& [id, item] : s.items) ++s.report->itemsByKind[Text(*item, "itemType")];
  // The content's dictionary of letters, sounds and words, for the rules
  // that look a word or grapheme up; not counted as items the game uses.
  if (auto it = s.game.find("items"); it != s.game.end() && it->is_array()) {
    for (const json& item : *it) Remember(s, item);
  }
  for (const auto& [id, item] : s.items) {
    const std::string kind = Text(*item, "itemType");
    // When two items share a spelling, the first one met stays. Keys are lowered, so a lookup must
    // lower its word too.
    if (kind == "Word") s.wordByText.emplace(Lower(Text(*item, "text")), item);
    if (kind == "HighFrequency") s.trickyByText.emplace(Lower(Text(*item, "text")), item);
  }
}

void CheckMedia(State& s) {
  // Sets, so that a file named by several items is read and counted once. Dictionary items are in
  // the item map by now, so their files are checked as well.
  std::set<std::string> sounds, pictures;
  for (const auto& [id, item] : s.items) {
    if (const std::string a = Text(*item, "audioFile"); !a.empty()) sounds.insert(a + ".wav");
    if (const std::string p = Text(*item, "image"); !p.empty()) {
      pictures.insert(p + ".png");
      if (Text(*item, "itemType") == "Word" && item->value("isReal", true)) ++s.report->wordsWithPictures;
    }
  }
  for (const char* list : {"storeItems", "books"}) {
    for (const json& item : s.game.value(list, json::array())) {
      // The imgSrc is taken as a whole file name, while an item's image gets its ".png" added
      // above.
      if (item.value("s3", false)) pictures.insert(Text(item, "imgSrc"));
    }
  }
  s.report->voiceLines = static_cast<int>(sounds.size());
  s.report->pictures = static_cast<int>(pictures.size());
  for (const auto& [folder, names] : {std::pair{"audio", &sounds}, std::pair{"sprites", &pictures}}) {
    for (const std::string& name : *names) {
      const std::filesystem::path file = s.dir / folder / name;
      const std::string shown = std::string(folder) + "/" + name;
      // Tested before the file is touched, so that a name with a slash or ".." is never opened
      // outside its folder.
      if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        s.Fault(shown + " is not a plain file name");
      } else if (!std::filesystem::is_regular_file(file)) {
        s.Fault(shown + " is missing");
      } else {
        const std::string bytes = ReadAll(file);
        const std::string problem = std::string(folder) == "audio" ? WavProblem(bytes) : PngProblem(bytes);
        if (!problem.empty()) s.Fault(shown + " does not decode: " + problem);
      }
    }
  }
}

}  // namespace contentcheck

std::string ContentCheckReport::Summary() const {
  std::ostringstream o;
  int items = 0;
  for (const auto& [kind, n] : itemsByKind) items += n;
  o << worlds << " worlds, " << mapStages + placementStages << " stages (" << mapStages << " on maps, "
    << placementStages << " placement), " << items << " items:";
  for (const auto& [kind, n] : itemsByKind) o << " " << kind << " " << n << ",";
  // Steps back over the last comma so that the semicolon overwrites it: "Letter 26, Word 40,"
  // becomes "Letter 26, Word 40;". With no kinds at all it is the colon after "items" that is
  // replaced.
  o.seekp(-1, std::ios::cur);
  o << "; " << wordsWithPictures << " words with pictures, " << pictures << " pictures, " << voiceLines
    << " voice lines; " << faults.size() << (faults.size() == 1 ? " fault" : " faults") << "\n";
  return o.str();
}

ContentCheckReport CheckContent(const std::filesystem::path& dir, const std::filesystem::path& wordList) {
  using namespace contentcheck;
  ContentCheckReport report;
  State s;
  s.dir = dir;
  s.report = &report;
  const std::filesystem::path file = dir / "game.json";
  if (!std::filesystem::is_regular_file(file)) {
    report.faults.push_back(file.string() + " is missing");
    return report;
  }
  const std::string text = ReadAll(file);
  // What the service would refuse to serve comes first.
  if (ContentLoad load = ParseGameContent(text); !load.content) {
    report.faults.push_back(load.error);
    return report;
  }
  s.game = json::parse(text);
  if (std::ifstream words(wordList); words) {
    std::string w;
    while (std::getline(words, w)) s.words.insert(w);
    s.haveWords = !s.words.empty();
  }
  if (!s.haveWords) report.faults.push_back("the word list " + wordList.string() + " cannot be read (install wamerican)");
  for (const json& world : s.game.value("curriculum", json::array())) {
    for (const char* key : {"graphemes", "trickyWords"}) {
      // The first world to name an id keeps it: an id listed under world 2 and again under world 5
      // stays with 2 when 2 comes first in the curriculum.
      for (const std::string& id : List(world, key)) s.taughtIn.emplace(id, world.value("worldId", int64_t{0}));
    }
    s.haveCurriculum = true;
  }
  if (!s.haveCurriculum) report.faults.push_back("game.json has no \"curriculum\", so the teaching order cannot be checked");
  // This call must stay ahead of the others, which read the stages and items it gathers.
  CheckStructure(s);
  CheckMedia(s);
  CheckItems(s);
  if (s.haveCurriculum) CheckTeachingOrder(s);
  CheckGames(s);
  CheckBooks(s);
  return report;
}

int CheckContentMain(const std::vector<std::string>& args) {
  std::filesystem::path dir, words = kDefaultWordList;
  for (size_t i = 0; i < args.size(); ++i) {
    // An option given last, without its value, fails this test and ends in the usage text. When an
    // option is repeated, the later value wins.
    if (args[i] == "--check-content" && i + 1 < args.size()) {
      dir = args[++i];
    } else if (args[i] == "--words" && i + 1 < args.size()) {
      words = args[++i];
    } else {
      std::fprintf(stderr, "marblemoor-service: usage: marblemoor-service --check-content DIR [--words FILE]\n");
      return 2;
    }
  }
  // Reached when only --words was given, or nothing at all; the folder has no default.
  if (dir.empty()) {
    std::fprintf(stderr, "marblemoor-service: usage: marblemoor-service --check-content DIR [--words FILE]\n");
    return 2;
  }
  const ContentCheckReport report = CheckContent(dir, words);
  for (const std::string& f : report.faults) std::printf("fault: %s\n", f.c_str());
  std::printf("%s: %s", dir.string().c_str(), report.Summary().c_str());
  return report.faults.empty() ? 0 : 1;
}

}  // namespace server
