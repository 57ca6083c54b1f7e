// The content check's item rules: orderings against spelling and sound,
// start, middle and end sounds, rhymes, filled gaps, real and made-up words,
// and the teaching order.
#include <algorithm>
#include <cctype>

#include "server/content_check_state.h"

namespace server::contentcheck {
namespace {

// The map is keyed by lower-case text, so the lookup lowers its argument too. Null means that no
// Word item writes the text, and callers test for it.
const json* WordSpelled(const State& s, const std::string& text) {
  auto it = s.wordByText.find(Lower(text));
  return it == s.wordByText.end() ? nullptr : it->second;
}

const json* TrickySpelled(const State& s, const std::string& text) {
  auto it = s.trickyByText.find(Lower(text));
  return it == s.trickyByText.end() ? nullptr : it->second;
}

// The texts of the items an ordering names, or nothing with a fault.
bool Pieces(State& s, const std::string& word, const std::vector<std::string>& ids, const char* kind,
            const char* key, std::vector<const json*>& out) {
  // Stops at the first bad id, leaving out partly filled, so callers use it only after a true
  // result. An id named twice is pushed twice, which keeps double letters in the joined text.
  for (const std::string& id : ids) {
    const json* piece = s.Item(id);
    if (!piece || Text(*piece, "itemType") != kind) {
      s.Fault("'" + word + "': " + key + " names " + id + ", which is no " + kind + " item of the content");
      return false;
    }
    out.push_back(piece);
  }
  return true;
}

// A fault in the letters does not stop the grapheme check, since the two orderings are
// independent. The sound check comes last because it needs both graphemes and phonemes resolved.
void CheckWord(State& s, const json& w) {
  const std::string text = Text(w, "text");
  std::vector<const json*> letters, graphemes, phonemes;
  if (Pieces(s, text, List(w, "letterOrdering"), "Letter", "letterOrdering", letters)) {
    std::string joined;
    for (const json* l : letters) joined += Text(*l, "text");
    if (Lower(joined) != Lower(text)) s.Fault("the letters of '" + text + "' spell '" + joined + "'");
  }
  if (!Pieces(s, text, List(w, "graphemeOrdering"), "Grapheme", "graphemeOrdering", graphemes)) return;
  std::vector<std::string> texts;
  for (const json* g : graphemes) texts.push_back(Text(*g, "text"));
  // Plain joining would misplace split vowels: "t", "i_e", "m" must give "time", not "ti_em".
  if (const std::string joined = JoinGraphemes(texts); Lower(joined) != Lower(text)) {
    s.Fault("the graphemes of '" + text + "' spell '" + joined + "'");
  }
  if (!Pieces(s, text, List(w, "phonemeOrdering"), "Phoneme", "phonemeOrdering", phonemes)) return;
  // The loop below uses one index for both lists, so unequal lengths have to end the check here.
  if (phonemes.size() != graphemes.size()) {
    s.Fault("'" + text + "' has " + std::to_string(graphemes.size()) + " graphemes but " +
            std::to_string(phonemes.size()) + " sounds; each grapheme says one sound");
    return;
  }
  for (size_t i = 0; i < graphemes.size(); ++i) {
    if (Text(*graphemes[i], "phoneme") != Text(*phonemes[i], "id")) {
      s.Fault("'" + text + "': the grapheme " + Text(*graphemes[i], "id") + " says " + Text(*graphemes[i], "phoneme") +
              ", not " + Text(*phonemes[i], "id"));
    }
  }
}

// The expected sound or grapheme is taken from the Word item with the same text, so this check is
// only as good as that word's own orderings, which CheckWord tests separately.
void CheckSound(State& s, const json& item, const std::string& kind) {
  const std::string text = Text(item, "text");
  const json* w = WordSpelled(s, text);
  if (!w) {
    s.Fault(kind + " item " + Text(item, "id") + ": no Word item spells '" + text + "', so its sound cannot be checked");
    return;
  }
  const auto phonemes = List(*w, "phonemeOrdering");
  const auto graphemes = List(*w, "graphemeOrdering");
  // Taking front() or back() of an empty list is undefined, so a word without orderings is passed
  // over here without a fault.
  if (phonemes.empty() || graphemes.empty()) return;
  std::string want;
  const std::string have = kind == "StartGrapheme" ? Text(item, "grapheme") : Text(item, "phoneme");
  if (kind == "StartPhoneme") want = phonemes.front();
  if (kind == "EndPhoneme") want = phonemes.back();
  if (kind == "StartGrapheme") want = graphemes.front();
  if (kind == "MiddlePhoneme") {
    // Only an odd count has one middle: with 3 sounds, 3 / 2 is index 1, the second sound, while 4
    // sounds leave two candidates.
    if (phonemes.size() % 2 == 0) {
      s.Fault("'" + text + "' has no single middle sound, but is a MiddlePhoneme item");
      return;
    }
    want = phonemes[phonemes.size() / 2];
  }
  if (have != want) s.Fault(kind + " item of '" + text + "' names " + have + "; the word has " + want);
}

// A text with gaps filled by its answers, as the filling game writes them.
std::string Filled(const State& s, const json& item) {
  // Answers are first flattened into pieces, then handed out one per gap. The digits only mark
  // gaps; their values are not read, so the order of answerOrder decides what goes where.
  std::vector<std::string> pieces;
  for (const std::string& id : List(item, "answerOrder")) {
    const json* a = s.Item(id);
    const std::string t = a ? Text(*a, "text") : "?";
    // A split grapheme fills two gaps: the answer "a_e" becomes "a" and "e", so "c1k1" turns into
    // "cake".
    if (auto us = t.find('_'); us != std::string::npos) {
      pieces.push_back(t.substr(0, us));
      pieces.push_back(t.substr(us + 1));
    } else {
      pieces.push_back(t);
    }
  }
  std::string out;
  size_t next = 0;
  for (char c : Text(item, "wordOrder")) {
    if (c >= '1' && c <= '9') {
      // Once the pieces run out, the first one is repeated: the single answer "s" in "1i1" gives
      // "sis". With no answers at all, each gap becomes "?".
      out += next < pieces.size() ? pieces[next++] : (pieces.empty() ? "?" : pieces[0]);
    } else if (c == '$') {
      out += ' ';
    } else if (c == '*') {
      out += ',';
    } else if (c != '\\') {
      // Ordinary characters are copied, including '0', which is not a gap; backslashes are
      // dropped.
      out += c;
    }
  }
  return out;
}

void CheckFilled(State& s, const json& item) {
  // Missing answers are named here because Filled only puts "?" in their place, which would
  // otherwise show up just as a text that does not match.
  for (const std::string& id : List(item, "answerOrder")) {
    if (!s.Item(id)) s.Fault(Text(item, "id") + ": the answer " + id + " is no item of the content");
  }
  const std::string filled = Filled(s, item), text = Text(item, "text");
  if (Lower(filled) != Lower(text)) s.Fault(Text(item, "id") + ": the gaps filled give '" + filled + "', not '" + text + "'");
}

// Tries the word as written, then in lower case. A capitalised entry in the list therefore matches
// only when the item is capitalised the same way.
bool Listed(const State& s, const std::string& word) {
  return s.words.count(word) || s.words.count(Lower(word));
}

// Wider than Listed, for made-up words: if the list holds "Ben", an item "ben" counts as English
// here, though Listed would not find it.
bool ListedAnyCase(const State& s, const std::string& word) {
  if (Listed(s, word)) return true;
  std::string capital = Lower(word);
  // toupper is undefined for negative values, so the char goes through unsigned char first.
  if (!capital.empty()) capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
  return s.words.count(capital) > 0;
}

}  // namespace

void CheckItems(State& s) {
  // Holds the first rhyme met for each group. Items are walked in id order, so the lowest id in a
  // group sets the rhyme that the others are compared with.
  std::map<int64_t, std::string> rhymeOfGroup;
  for (const auto& [id, item] : s.items) {
    const std::string kind = Text(*item, "itemType"), text = Text(*item, "text");
    if (kind == "Word") {
      CheckWord(s, *item);
      // An item without "isReal" counts as real. Both word-list tests are skipped when no list was
      // loaded, as every real word would fail otherwise.
      const bool real = item->value("isReal", true);
      if (s.haveWords && real && !Listed(s, text)) s.Fault("'" + text + "' is a real word item but not an English word");
      if (s.haveWords && !real && ListedAnyCase(s, text)) {
        s.Fault("'" + text + "' is marked made-up (\"isReal\": false) but is an English word");
      }
    } else if (kind == "HighFrequency") {
      if (s.haveWords && !Listed(s, text)) s.Fault("the tricky word '" + text + "' is not an English word");
    } else if (kind == "Grapheme") {
      const json* p = s.Item(Text(*item, "phoneme"));
      if (!p || Text(*p, "itemType") != "Phoneme") s.Fault("grapheme " + id + " names no Phoneme item");
    } else if (kind == "StartPhoneme" || kind == "EndPhoneme" || kind == "MiddlePhoneme" || kind == "StartGrapheme") {
      CheckSound(s, *item, kind);
    } else if (kind == "FillWord" || kind == "Sentence") {
      CheckFilled(s, *item);
    } else if (kind == "Rhyming") {
      const std::string rhyme = Text(*item, "rhyme");
      const int64_t group = item->value("group", int64_t{-1});
      // The length test must come before compare, because the subtraction would wrap for a rhyme
      // longer than the text. For "cat" and "at" it compares 2 characters from index 1.
      if (rhyme.empty() || text.size() < rhyme.size() || Lower(text).compare(text.size() - rhyme.size(), rhyme.size(), Lower(rhyme)) != 0) {
        s.Fault("'" + text + "' does not end in its rhyme '" + rhyme + "'");
      }
      // emplace leaves an existing entry alone, so r points to the earlier rhyme. Rhyming items
      // without a "group" all share group -1 and must agree too.
      auto [r, newGroup] = rhymeOfGroup.emplace(group, rhyme);
      if (!newGroup && r->second != rhyme) {
        s.Fault("rhyme group " + std::to_string(group) + " holds the rhymes '" + r->second + "' and '" + rhyme + "'");
      }
    }
  }
}

namespace {

// Something taught in the same world already counts, whatever the stage. An id absent from
// taughtIn is never taught.
bool Taught(const State& s, const std::string& id, int64_t world) {
  auto it = s.taughtIn.find(id);
  return it != s.taughtIn.end() && it->second <= world;
}

// One taught grapheme that says the sound is enough, whichever spelling it is.
bool SoundTaught(const State& s, const std::string& phoneme, int64_t world) {
  for (const auto& [id, w] : s.taughtIn) {
    const json* g = s.Item(id);
    if (w <= world && g && Text(*g, "phoneme") == phoneme) return true;
  }
  return false;
}

// A letter counts when it occurs inside a taught grapheme, so "sh" covers both 's' and 'h'. The
// type test keeps the letters of tricky words out. The caller must pass a lower-case letter.
bool LetterTaught(const State& s, char letter, int64_t world) {
  for (const auto& [id, w] : s.taughtIn) {
    const json* g = s.Item(id);
    if (w <= world && g && Text(*g, "itemType") == "Grapheme" && Lower(Text(*g, "text")).find(letter) != std::string::npos) {
      return true;
    }
  }
  return false;
}

void CheckUse(State& s, const StageRef& st, const json& item, bool shown) {
  const int64_t world = st.world;
  const std::string kind = Text(item, "itemType"), id = Text(item, "id");
  std::string missing;
  const bool sound = kind == "StartPhoneme" || kind == "EndPhoneme" || kind == "MiddlePhoneme";
  // Shown text has to be readable as a whole word. Sound and StartGrapheme items whose text is
  // hidden fall through to the branches below, which ask only for the sound or grapheme itself.
  if (kind == "Word" || kind == "FillWord" || kind == "Rhyming" || (kind == "StartGrapheme" && shown) || (sound && shown)) {
    missing = Unreadable(s, Text(item, "text"), world);
  } else if (kind == "HighFrequency") {
    if (!Taught(s, id, world)) missing = "the tricky word itself";
  } else if (kind == "Grapheme" || kind == "StartGrapheme") {
    const std::string g = kind == "Grapheme" ? id : Text(item, "grapheme");
    if (!Taught(s, g, world)) missing = g;
  } else if (kind == "Letter") {
    for (char c : Lower(Text(item, "text"))) {
      if (!LetterTaught(s, c, world)) missing = std::string("the letter ") + c;
    }
  } else if (kind == "Phoneme" || sound) {
    const std::string p = kind == "Phoneme" ? id : Text(item, "phoneme");
    if (!SoundTaught(s, p, world)) missing = "the sound " + p;
  } else if (kind == "Sentence") {
    std::string word;
    // The added space ends the last word, which would otherwise never be checked. Every non-letter
    // splits, so "don't" is looked up as "don" and "t".
    for (char c : Text(item, "text") + " ") {
      if (std::isalpha(static_cast<unsigned char>(c))) {
        word += c;
      } else if (!word.empty()) {
        // Keeps the first unreadable word, so a sentence gives at most one fault per use.
        if (missing.empty()) missing = Unreadable(s, word, world);
        word.clear();
      }
    }
  }
  if (!missing.empty()) s.Fault(st.Name() + " uses " + id + " before " + missing + " is taught");
}

}  // namespace

std::string Unreadable(const State& s, const std::string& word, int64_t world) {
  // A taught tricky word is readable as a whole, even if its graphemes are not taught yet. An
  // untaught one can still pass below when a Word item spells it and all its graphemes are taught.
  if (const json* t = TrickySpelled(s, word); t && Taught(s, Text(*t, "id"), world)) return {};
  const json* w = WordSpelled(s, word);
  if (!w) return TrickySpelled(s, word) ? "the tricky word '" + word + "'" : "'" + word + "', which no item spells";
  for (const std::string& g : List(*w, "graphemeOrdering")) {
    if (!Taught(s, g, world)) return g + " (in '" + word + "')";
  }
  return {};
}

void CheckTeachingOrder(State& s) {
  for (const StageRef& st : s.stages) {
    const std::string game = Text(*st.stage, "gameType");
    // Which contents an entry and its options are shown with.
    const bool entryAsOption = game == "TrueOrFalse" || game == "Identify";
    // In these two games the entry itself follows "optionHasText"; elsewhere it follows
    // "answerHasText". A missing flag means the text is not shown.
    const bool entryText = st.stage->value(entryAsOption ? "optionHasText" : "answerHasText", false);
    const bool optionText = st.stage->value("optionHasText", false);
    for (const json& entry : s.Level(st)) {
      CheckUse(s, st, entry, entryText);
      if (auto opts = entry.find("options"); opts != entry.end() && opts->is_array()) {
        for (const json& o : *opts) CheckUse(s, st, o, optionText);
      }
    }
  }
}

}  // namespace server::contentcheck
