// The content check's game rules: what each mini-game needs of its stage's
// items, and that every item shows what the stage's contents ask for.
#include <algorithm>
#include <set>

#include "server/content_check_state.h"

namespace server::contentcheck {
namespace {

// The pointers lead into the entry, which must outlive them. Options that are not an array, such
// as the single object a one-card TrueOrFalse question has, give an empty list.
std::vector<const json*> Options(const json& entry) {
  std::vector<const json*> out;
  if (auto it = entry.find("options"); it != entry.end() && it->is_array()) {
    for (const json& o : *it) out.push_back(&o);
  }
  return out;
}

// An option without an isAnswer mark counts as a wrong one.
int Answers(const std::vector<const json*>& opts) {
  return static_cast<int>(std::count_if(opts.begin(), opts.end(), [](const json* o) { return o->value("isAnswer", false); }));
}

// An item shown with these contents must carry them.
void Shows(State& s, const StageRef& st, const json& item, const char* prefix, const char* role) {
  // The prefix picks the stage's settings: "option" reads optionHasImage, optionHasAudio and
  // optionHasText, and "answer" the same three for answers.
  const std::string p = prefix;
  const std::string id = Text(item, "id");
  // Letters, sounds and tricky words are shown as text, never as pictures.
  const std::string kind = Text(item, "itemType");
  const bool picturable = kind != "Letter" && kind != "Phoneme" && kind != "Grapheme" && kind != "HighFrequency" &&
                          kind != "Sentence";
  if (picturable && st.stage->value(p + "HasImage", false) && Text(item, "image").empty()) {
    s.Fault(st.Name() + " shows pictures of its " + role + "s, but " + id + " has none");
  }
  if (st.stage->value(p + "HasAudio", false) && Text(item, "audioFile").empty()) {
    s.Fault(st.Name() + " plays the sound of its " + role + "s, but " + id + " has none");
  }
  if (st.stage->value(p + "HasText", false) && Text(item, "text").empty()) {
    s.Fault(st.Name() + " shows the text of its " + role + "s, but " + id + " has none");
  }
}

void Kind(State& s, const StageRef& st, const json& item, const char* key, const char* role) {
  // A stage that leaves this key out accepts items of any kind.
  const std::string want = Text(*st.stage, key);
  if (!want.empty() && Text(item, "itemType") != want) {
    s.Fault(st.Name() + " has " + want + " " + role + "s, but " + Text(item, "id") + " is a " + Text(item, "itemType"));
  }
}

void AlikeOptions(State& s, const StageRef& st, const json& entry, const std::vector<const json*>& opts) {
  std::set<std::string> seen;
  for (const json* o : opts) {
    // Options are compared by what the player sees, not by id, so two different items with the
    // same text and picture are a fault. The bar keeps text and image apart.
    const std::string look = Text(*o, "text") + "|" + Text(*o, "image");
    if (!seen.insert(look).second) {
      s.Fault(st.Name() + ": two options of " + Text(entry, "id") + " look alike ('" + Text(*o, "text") + "')");
    }
  }
}

void CheckBuild(State& s, const StageRef& st, const json& entry, const std::vector<const json*>& opts) {
  const std::string type = Text(*st.stage, "optionType");
  // The tile type decides which spelling of the word is laid out, and so which list of ids the
  // tiles must cover.
  const char* key = type == "Letter" ? "letterOrdering" : type == "Grapheme" ? "graphemeOrdering"
                    : type == "Phoneme" ? "phonemeOrdering" : nullptr;
  if (!key) {
    s.Fault(st.Name() + " builds words from " + type + " tiles; building takes Letter, Grapheme or Phoneme tiles");
    return;
  }
  const auto pieces = List(entry, key);
  if (pieces.size() < 2 || pieces.size() > 8) {
    s.Fault(st.Name() + ": '" + Text(entry, "text") + "' has " + std::to_string(pieces.size()) + " pieces; building lays out 2 to 8");
  }
  if (opts.size() > 10) s.Fault(st.Name() + ": '" + Text(entry, "text") + "' offers more than 10 tiles");
  // A multiset, because each tile can be used once. A word with pieces l, e, t, t needs two t
  // tiles: the first t takes one out, and if no other is left the second is reported as lacking.
  std::multiset<std::string> tiles;
  for (const json* o : opts) tiles.insert(Text(*o, "id"));
  for (const std::string& p : pieces) {
    auto it = tiles.find(p);
    if (it == tiles.end()) {
      s.Fault(st.Name() + ": '" + Text(entry, "text") + "' needs the tile " + p + ", which its options lack");
    } else {
      tiles.erase(it);
    }
  }
}

void CheckStage(State& s, const StageRef& st) {
  const json& stage = *st.stage;
  const std::string game = Text(stage, "gameType");
  const json& level = s.Level(st);
  const int onScreen = stage.value("optionsOnScreen", 0);
  // In these two games the question itself is what appears on screen, so it must carry the
  // contents the stage asks of its options. Only Identify also takes the question's kind from
  // optionType; TrueOrFalse keeps answerType.
  const bool entryAsOption = game == "TrueOrFalse" || game == "Identify";
  std::vector<std::string> sortingBins;
  for (const json& entry : level) {
    const auto opts = Options(entry);
    Kind(s, st, entry, entryAsOption && game == "Identify" ? "optionType" : "answerType", "question");
    Shows(s, st, entry, entryAsOption ? "option" : "answer", "question");
    // A Fill stage offers the options of its first question throughout, so those of later
    // questions are not checked. The test compares addresses, which works because the loop takes
    // entries by reference.
    if (game != "Fill" || &entry == &level[0]) {
      for (const json* o : opts) {
        Kind(s, st, *o, "optionType", "option");
        Shows(s, st, *o, "option", "option");
      }
    }
    const std::string q = Text(entry, "id");
    if (game == "Build") {
      CheckBuild(s, st, entry, opts);
    } else if (game == "Match" || game == "Collect") {
      if (opts.size() < 2) s.Fault(st.Name() + ": " + q + " has fewer than two options");
      if (Answers(opts) < 1) s.Fault(st.Name() + ": " + q + " has no right option");
      // Collect has six places. Match has two equal halves, so an odd number is rounded up: 5 on
      // screen gives 2 * (6 / 2) = 6 places, and 4 gives 4.
      const size_t places = game == "Collect" ? 6 : static_cast<size_t>(2 * ((onScreen + 1) / 2));
      if (game == "Match" && onScreen < 4) s.Fault(st.Name() + ": matching lays out 4 or more options on screen");
      if (opts.size() > places) s.Fault(st.Name() + ": " + q + " has more options than the game has places");
      AlikeOptions(s, st, entry, opts);
    } else if (game == "TrueOrFalse") {
      auto it = entry.find("options");
      // The truth mark sits in a different spot for each layout: with two on screen it is a
      // boolean in the first element of an options array, with one it is in an options object.
      // With any other number on screen the question is a fault.
      const bool ok = onScreen == 2 ? (it != entry.end() && it->is_array() && !it->empty() && (*it)[0].is_object() &&
                                       (*it)[0].contains("isAnswer") && (*it)[0]["isAnswer"].is_boolean())
                    : onScreen == 1 ? (it != entry.end() && it->is_object() && it->contains("isAnswer"))
                                    : false;
      if (!ok) s.Fault(st.Name() + ": " + q + " does not say whether its statement is true");
    } else if (game == "Pair") {
      if (opts.size() != 1) s.Fault(st.Name() + ": " + q + " needs exactly one partner card");
    } else if (game == "Sorting") {
      std::vector<std::string> bins;
      for (const json* o : opts) bins.push_back(Text(*o, "id"));
      // The first question with options sets the bins for the stage. The lists are compared in
      // order, so the same bins in another order are a fault too.
      if (sortingBins.empty()) sortingBins = bins;
      if (bins != sortingBins) s.Fault(st.Name() + ": " + q + " has other bins than the first question");
      if (bins.size() < 2 || bins.size() > 8) s.Fault(st.Name() + ": sorting needs 2 to 8 bins");
      if (Answers(opts) != 1) s.Fault(st.Name() + ": " + q + " belongs in " + std::to_string(Answers(opts)) + " bins, not one");
      AlikeOptions(s, st, entry, opts);
    } else if (game == "Fill") {
      const std::string wordOrder = Text(entry, "wordOrder");
      const auto answers = List(entry, "answerOrder");
      if (Gaps(wordOrder) == 0 || answers.empty()) s.Fault(st.Name() + ": " + q + " has no gap to fill");
      // Only sentences need as many answers as gaps; for other kinds one gap and one answer are
      // enough here.
      if (Text(stage, "answerType") == "Sentence" && Gaps(wordOrder) != static_cast<int>(answers.size())) {
        s.Fault(st.Name() + ": " + q + " has " + std::to_string(Gaps(wordOrder)) + " gaps but " +
                std::to_string(answers.size()) + " answers");
      }
      std::set<std::string> offered;
      // The answers of every question are looked up among the first question's options, as those
      // are the ones the stage offers.
      for (const json* o : Options(level[0])) offered.insert(Text(*o, "id"));
      for (const std::string& a : answers) {
        if (!offered.count(a)) s.Fault(st.Name() + ": the answer " + a + " of " + q + " is not among the stage's options");
      }
    }
  }
  if (game == "Identify") {
    // An item without isReal counts as real, while a level with no items has none and is reported.
    const bool anyReal = std::any_of(level.begin(), level.end(), [](const json& e) { return e.value("isReal", true); });
    if (!anyReal) s.Fault(st.Name() + ": bubble pop has no real word to pop");
    if (stage.value("optionLifespan", 0.0) <= 0 || onScreen <= 0) s.Fault(st.Name() + ": bubbles need a lifespan and a size");
  }
  if (game == "Pair" && (level.size() < 2 || level.size() > 8)) s.Fault(st.Name() + ": pairing lays out 2 to 8 pairs");
  if (game == "Fill") {
    // With no items an empty object stands in, so level[0] is not touched. The pointers Options
    // returns lead into a temporary here, so nothing but their count may be used.
    if (Options(level.empty() ? json::object() : level[0]).empty()) s.Fault(st.Name() + ": the first question carries no options");
    if (static_cast<int>(level.size()) < stage.value("totalQuestions", 0)) s.Fault(st.Name() + ": fewer items than questions");
  }
}

}  // namespace

// Goes by the stage list that CheckStructure filled; run before it, this would check nothing and
// report nothing.
void CheckGames(State& s) {
  for (const StageRef& st : s.stages) CheckStage(s, st);
}

}  // namespace server::contentcheck
