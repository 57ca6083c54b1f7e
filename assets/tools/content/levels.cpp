/*
 * Turns the curriculum tables into the complete game content: worlds, stages, the questions of
 * each level, the store, the item list, and the voice lines and pictures they need. BuildGame
 * walks the worlds, checks their stage numbers, then gives each stage row its own Dice and
 * StagePlan and passes them to Fill, which picks the recipe function named in the row. Recipes
 * draw words and graphemes from Builder's pools, newest world first, and turn them into JSON
 * through Builder's item methods. Those methods also record audio and pictures in the shared
 * GameContent, so building an item has side effects. A row that cannot be satisfied ends the whole
 * build with a TableError.
 */
#include "levels.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

namespace mmcontent {
namespace {

// A small deterministic generator, so the same tables always give the
// same levels.
struct Dice {
  uint32_t state;
  // The multiplier is odd, so different 32-bit seeds give different starting states. The xorshift
  // steps in Next can never leave a state of zero, which matters if the seeding is changed.
  explicit Dice(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
  // The order and number of calls are part of the result: an extra draw in a recipe changes every
  // later choice in that stage.
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  template <class T>
  void Shuffle(std::vector<T>& v) {
    // Fisher-Yates from the back: slot i - 1 swaps with a slot from 0 to i - 1, so an item may
    // stay in place. A list of n items uses n - 1 draws; an empty or single-item list uses none.
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[Next() % i]);
  }
};

// Recipes fill this by position, so the field order is fixed: {true, false, false, true} means
// audio and phoneme audio without text or image. Reordering the fields would silently change what
// the stages show.
struct Contents {
  bool audio = false, text = false, image = false, phoneme = false;
};

// What a recipe hands back to BuildGame. A recipe sets only the fields it needs and the rest keep
// these defaults, so a stage with optionsOnScreen 0 is one whose recipe left it alone. The entries
// become the level's questions, in this order.
struct StagePlan {
  std::string gameType, optionType, answerType, instruction, summary;
  Contents option, answer;
  std::string optionCase = "Lower", answerCase = "Lower";
  int optionsOnScreen = 0;
  double optionLifespan = 0;
  double percentCorrect = 0;
  std::string nonsense = "Real";
  Json entries = Json::array();
};

class Builder {
 public:
  // Both references are kept, not copied, so the curriculum and the output must outlive the
  // builder, and the pointers handed out by the pools stay good only while the tables are
  // unchanged.
  Builder(const Curriculum& c, GameContent& out) : c_(c), out_(out) {}

  // --- Item records ------------------------------------------------------
  std::string PhonemeText(const std::string& id) const {
    // A grapheme whose id has no colon is preferred as the spelling of a sound; one with a colon
    // serves only if there is no other. Within each pass the first row of the table wins, so table
    // order decides how a sound is written.
    for (const auto& g : c_.graphemes) if (g.phoneme == id && g.id.find(':') == std::string::npos) return g.text;
    for (const auto& g : c_.graphemes) if (g.phoneme == id) return g.text;
    return id;
  }
  // Takes the world of the first matching row, which is the earliest world only if the table lists
  // graphemes in teaching order. A sound with no grapheme lands one past the last world, so it
  // never counts as taught.
  int PhonemeWorld(const std::string& id) const {
    for (const auto& g : c_.graphemes) if (g.phoneme == id) return g.world;
    return kWorlds + 1;
  }
  // Registers the recording and returns its file name. The voice list is keyed by file, so asking
  // for the same sound again just rewrites the same line. The id must be one that FindPhoneme can
  // resolve.
  std::string Sound(const std::string& phoneme) {
    const Phoneme* p = c_.FindPhoneme(phoneme);
    out_.voice[SoundFile(phoneme)] = MediaLine{SoundFile(phoneme), p->espeak, true, p->speed};
    return SoundFile(phoneme);
  }
  std::string Voice(const std::string& text) {
    // WordFile lower-cases the name, so a word and a tricky word that differ only in capitals
    // share one recording, and the text passed last is the one that gets spoken.
    const std::string file = WordFile(text);
    out_.voice[file] = MediaLine{file, text, false, 135};
    return file;
  }
  void Picture(Json& j, const Word& w) {
    // A word without a picture gets no image key at all, rather than an empty one.
    if (!w.picture) return;
    j["image"] = w.text;
    // The search keeps a word's picture listed once, however many items and stages use it.
    if (std::find(out_.pictures.begin(), out_.pictures.end(), w.text) == out_.pictures.end()) out_.pictures.push_back(w.text);
  }

  // Finds a sound for a bare letter: first a grapheme written exactly so, then the first one
  // containing it. If q were taught only inside qu, it would take the sound of qu. BuildGame asks
  // for every letter from a to z, so the grapheme table has to cover them all.
  Json Letter(char ch) {
    const std::string s(1, ch);
    std::string phoneme;
    for (const auto& g : c_.graphemes) {
      if (g.text == s) { phoneme = g.phoneme; break; }
    }
    if (phoneme.empty()) {
      for (const auto& g : c_.graphemes) if (g.text.find(ch) != std::string::npos) { phoneme = g.phoneme; break; }
    }
    return Json{{"id", "l." + s}, {"itemType", "Letter"}, {"itemLevel", c_.LetterWorld(ch)}, {"text", s},
                {"audioFile", Sound(phoneme)}};
  }
  Json PhonemeItem(const std::string& id) {
    return Json{{"id", "p." + id}, {"itemType", "Phoneme"}, {"itemLevel", PhonemeWorld(id)}, {"text", PhonemeText(id)},
                {"audioFile", Sound(id)}};
  }
  // The item id uses the grapheme's id, not its text, because two graphemes can be written alike
  // and still stand for different sounds.
  Json GraphemeItem(const Grapheme& g) {
    return Json{{"id", "g." + g.id}, {"itemType", "Grapheme"}, {"itemLevel", g.world}, {"text", g.text},
                {"audioFile", Sound(g.phoneme)}, {"phoneme", "p." + g.phoneme}};
  }
  Json WordItem(const Word& w) {
    Json j{{"id", "w." + w.text}, {"itemType", "Word"}, {"itemLevel", w.world}, {"isReal", w.real}, {"text", w.text},
           {"audioFile", Voice(w.text)}};
    Picture(j, w);
    // The grapheme and phoneme lists run in parallel, one phoneme per grapheme. The letter list
    // can be longer: ship has four letters but three graphemes if sh is one of them.
    Json letters = Json::array(), graphemes = Json::array(), phonemes = Json::array();
    for (const auto& l : w.letters) letters.push_back("l." + l);
    for (const auto& g : w.graphemes) {
      graphemes.push_back("g." + g);
      phonemes.push_back("p." + c_.FindGrapheme(g)->phoneme);
    }
    j["letterOrdering"] = letters;
    j["graphemeOrdering"] = graphemes;
    j["phonemeOrdering"] = phonemes;
    return j;
  }
  Json TrickyItem(const Tricky& t) {
    return Json{{"id", "hf." + Lower(t.text)}, {"itemType", "HighFrequency"}, {"itemLevel", t.world}, {"text", t.text},
                {"audioFile", Voice(t.text)}};
  }
  std::string StartOf(const Word& w) const { return c_.FindGrapheme(w.graphemes.front())->phoneme; }
  std::string EndOf(const Word& w) const {
    // A split vowel's second letter ends the word in writing, but the sound
    // before it is the last one heard.
    return c_.FindGrapheme(w.graphemes.back())->phoneme;
  }
  // Reads the second grapheme, which is the middle one only in a word of exactly three. Sort
  // filters its pool to such words before it calls this.
  std::string MiddleOf(const Word& w) const { return c_.FindGrapheme(w.graphemes[1])->phoneme; }
  // Shared by the start, middle and end sound items. The prefix keeps their ids apart, so one word
  // can appear in all three roles, and the caller must pass a phoneme that fits the kind.
  Json SoundItem(const Word& w, const char* kind, const char* prefix, const std::string& phoneme) {
    Json j{{"id", std::string(prefix) + w.text}, {"itemType", kind}, {"itemLevel", w.world}, {"text", w.text},
           {"audioFile", Voice(w.text)}};
    Picture(j, w);
    j["phoneme"] = "p." + phoneme;
    return j;
  }
  Json StartGraphemeItem(const Word& w) {
    Json j{{"id", "sg." + w.text}, {"itemType", "StartGrapheme"}, {"itemLevel", w.world}, {"text", w.text},
           {"audioFile", Voice(w.text)}};
    Picture(j, w);
    j["grapheme"] = "g." + w.graphemes.front();
    return j;
  }
  std::string RimeText(const Word& w) const {
    std::vector<std::string> texts;
    // A rime is stored as grapheme ids joined by plus signs, so each id is turned into its written
    // form before joining.
    for (const auto& id : SplitWords(w.rime, '+')) texts.push_back(c_.FindGrapheme(id)->text);
    return JoinGraphemes(texts);
  }
  int RhymeGroup(const Word& w) {
    // The size is read before the insertion, so the first rime gets 1 and the next new one 2; a
    // known rime keeps its number. The map lives as long as the builder, so a group number means
    // the same rime in every stage, but adding an earlier rhyme stage can renumber later ones.
    auto [it, added] = groups_.emplace(w.rime, static_cast<int>(groups_.size()) + 1);
    return it->second;
  }
  Json RhymeItem(const Word& w) {
    Json j{{"id", "r." + w.text}, {"itemType", "Rhyming"}, {"itemLevel", w.world}, {"text", w.text},
           {"audioFile", Voice(w.text)}};
    Picture(j, w);
    j["rhyme"] = RimeText(w);
    j["group"] = RhymeGroup(w);
    return j;
  }
  // The word with one grapheme left out: digits are gaps as wide as the
  // letters they stand for; a split vowel leaves two one-letter gaps.
  Json FillItem(const Word& w, size_t gap) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < w.graphemes.size(); ++i) {
      const std::string& t = c_.FindGrapheme(w.graphemes[i])->text;
      if (i != gap) {
        texts.push_back(t);
      } else if (t.find('_') != std::string::npos) {
        texts.push_back("1_1");
      } else {
        // In ship split as sh, i, p, gap 0 gives the pieces 2, i and p.
        texts.push_back(std::to_string(t.size()));
      }
    }
    // The gap number in the id counts from 1, so the same word with different gaps gives different
    // ids: fw.ship.1 lacks its first grapheme, fw.ship.2 its second.
    Json j{{"id", "fw." + w.text + "." + std::to_string(gap + 1)}, {"itemType", "FillWord"}, {"itemLevel", w.world}, {"text", w.text},
           {"audioFile", Voice(w.text)}};
    Picture(j, w);
    j["wordOrder"] = JoinGraphemes(texts);
    j["answerOrder"] = Json::array({"g." + w.graphemes[gap]});
    return j;
  }
  Json SentenceItem(const Sentence& s, int index) {
    std::string plain, gapped;
    for (char ch : s.text) {
      if (ch != '[' && ch != ']') plain += ch;
    }
    // Expects exactly one bracketed gap in the text. The [cat] sat. has its brackets at 4 and 8,
    // and with cat as the gap it becomes The 3 sat., while the spoken and plain text is The cat
    // sat.
    const auto open = s.text.find('['), close = s.text.find(']');
    gapped = s.text.substr(0, open) + std::to_string(s.gap.size()) + s.text.substr(close + 1);
    // Long lines break at a space near the middle.
    if (gapped.size() > 22) {
      // The search starts at the middle and only goes forward, so a 30-character line breaks at
      // the first space from position 15 on. If there is none, the line stays whole. The dollar
      // sign replaces the space, so the length does not change.
      size_t at = gapped.find(' ', gapped.size() / 2);
      if (at != std::string::npos) gapped[at] = '$';
    }
    // The index counts from 1 within the sentence's world, so the second sentence of world 3 is
    // sentence_3_2. Inserting a sentence earlier in that world shifts the names of those after it.
    const std::string file = "sentence_" + std::to_string(s.world) + "_" + std::to_string(index);
    out_.voice[file] = MediaLine{file, plain, false, 135};
    return Json{{"id", "s." + std::to_string(s.world) + "." + std::to_string(index)}, {"itemType", "Sentence"},
                {"itemLevel", s.world}, {"text", plain}, {"audioFile", file}, {"wordOrder", gapped},
                {"answerOrder", Json::array({"w." + Lower(s.gap)})}};
  }

  // --- Pools -------------------------------------------------------------
  // Real words readable by world `from`, this world's first, then the
  // nearest earlier worlds.
  std::vector<const Word*> Readable(int from, bool realOnly = true) const {
    std::vector<const Word*> out;
    // Walking down from the given world puts the newest words at the front. Recipes rely on this
    // when they cut a pool to its first few entries to favour what was just taught. Within a
    // world, table order is kept.
    for (int w = from; w >= 1; --w) {
      for (const auto& word : c_.words) {
        if (word.world == w && (word.real || !realOnly)) out.push_back(&word);
      }
    }
    return out;
  }
  // Pictured words for listening games (the word is heard and seen, not
  // read), with the words of this world first.
  std::vector<const Word*> Pictured(int from) const {
    std::vector<const Word*> out;
    for (const Word* w : Readable(from)) if (w->picture) out.push_back(w);
    // Words of later worlds follow in table order, so they are reached only after every readable
    // word.
    for (const auto& w : c_.words) {
      if (w.picture && w.world > from) out.push_back(&w);
    }
    return out;
  }
  std::vector<const Grapheme*> Taught(int from) const {
    std::vector<const Grapheme*> out;
    // Newest world first, like Readable, so taking the first few targets practises the latest
    // graphemes.
    for (int w = from; w >= 1; --w) {
      for (const auto& g : c_.graphemes) if (g.world == w) out.push_back(&g);
    }
    return out;
  }
  std::vector<std::string> TaughtPhonemes(int from) const {
    std::vector<std::string> out;
    for (const Grapheme* g : Taught(from)) {
      // Several graphemes can spell one sound; only the first is kept, which leaves the sound at
      // the place of its most recently taught spelling.
      if (std::find(out.begin(), out.end(), g->phoneme) == out.end()) out.push_back(g->phoneme);
    }
    return out;
  }

  const Curriculum& c_;
  GameContent& out_;
  std::map<std::string, int> groups_;
};

// Stops the build with the world, stage and recipe in the message. It never returns, so code after
// a size check can count on the size, as the later calls to resize and fixed indexes do.
[[noreturn]] void Unfillable(const StageRow& s, const std::string& why) {
  throw TableError("stages.tsv: world " + std::to_string(s.world) + " stage " + std::to_string(s.stage) + " (" + s.recipe +
                   "): " + why);
}

void SetCase(StagePlan& p, const char* option, const char* answer) {
  p.optionCase = option;
  p.answerCase = answer;
}

// Distinct texts among options, so no two options of a question look alike.
template <class T, class TextOf>
std::vector<T> Distinct(const std::vector<T>& from, TextOf text, std::set<std::string> taken, size_t n) {
  // The taken set is a copy, usually holding the target's text already, so a distractor cannot be
  // spelled like the target. The result may be shorter than n, and the caller has to check that.
  std::vector<T> out;
  for (const T& t : from) {
    if (out.size() >= n) break;
    if (taken.insert(text(t)).second) out.push_back(t);
  }
  return out;
}

// A question entry with its options, each marked right or not.
template <class T, class Make, class Right>
Json WithOptions(Json question, const std::vector<T>& options, Make make, Right right) {
  question["options"] = Json::array();
  for (const T& x : options) {
    // Building the option also registers its sound, word or picture, so everything a question
    // offers has its media listed.
    Json o = make(x);
    o["isAnswer"] = static_cast<bool>(right(x));
    question["options"].push_back(o);
  }
  return question;
}

void MatchSound(Builder& b, const StageRow& s, StagePlan& p, Dice& dice) {
  p.gameType = "Match"; p.optionType = "Grapheme"; p.answerType = "Phoneme"; p.instruction = "match_sound";
  p.summary = "Hear a sound, find its letters";
  p.answer = {true, false, false, true};
  p.option = {false, true, false, false};
  p.optionsOnScreen = 4; p.percentCorrect = 0.25;
  // Newest first, so the eight targets below come from the latest worlds, while distractors may
  // come from any world taught so far.
  auto taught = b.Taught(s.from);
  if (taught.size() < 4) Unfillable(s, "needs four graphemes");
  std::vector<const Grapheme*> targets;
  for (const Grapheme* g : taught) if (targets.size() < 8) targets.push_back(g);
  for (const Grapheme* target : targets) {
    std::vector<const Grapheme*> others;
    // Graphemes with the target's sound are left out, because the child only hears the sound: with
    // c and k both spelling it, either would be a right answer.
    for (const Grapheme* g : taught) if (g->phoneme != target->phoneme) others.push_back(g);
    dice.Shuffle(others);
    std::set<std::string> taken{target->text};
    std::vector<const Grapheme*> opts = Distinct(others, [](const Grapheme* g) { return g->text; }, taken, 3);
    if (opts.size() < 3) Unfillable(s, "not enough different graphemes for '" + target->text + "'");
    // Three distractors leave four places, 0 to 3, where 3 means after the last one. The target is
    // therefore not tied to a fixed spot, and one option in four is right, matching the 0.25
    // above.
    opts.insert(opts.begin() + dice.Next() % 4, target);
    p.entries.push_back(WithOptions(
        b.PhonemeItem(target->phoneme), opts, [&](const Grapheme* g) { return b.GraphemeItem(*g); },
        [&](const Grapheme* g) { return g == target; }));
  }
}

void MatchLetter(Builder& b, const StageRow& s, StagePlan& p, Dice& dice) {
  p.gameType = "Match"; p.optionType = "Letter"; p.answerType = "Letter"; p.instruction = "match_letter";
  p.summary = "Match big and small letters";
  p.answer = {true, true, false, false};
  p.option = {false, true, false, false};
  // Both sides are the same letter item; only the case setting makes the match between big and
  // small a task.
  SetCase(p, "Lower", "Upper");
  p.optionsOnScreen = 4; p.percentCorrect = 0.25;
  std::vector<char> letters;
  // Reaches back to earlier worlds only until eight letters are found. The same short list
  // supplies both targets and distractors.
  for (int w = s.from; w >= 1 && letters.size() < 8; --w) {
    for (char ch : b.c_.LettersOf(w)) if (letters.size() < 8) letters.push_back(ch);
  }
  if (letters.size() < 4) Unfillable(s, "needs four letters");
  for (char target : letters) {
    std::vector<char> others;
    for (char ch : letters) if (ch != target) others.push_back(ch);
    dice.Shuffle(others);
    // At least four letters were required, so three others remain and this only shortens the list;
    // growing it would add null characters as options.
    others.resize(3);
    others.insert(others.begin() + dice.Next() % 4, target);
    p.entries.push_back(WithOptions(
        b.Letter(target), others, [&](char ch) { return b.Letter(ch); },
        [&](char ch) { return ch == target; }));
  }
}

void MatchTricky(Builder& b, const StageRow& s, StagePlan& p, Dice& dice) {
  p.gameType = "Match"; p.optionType = "HighFrequency"; p.answerType = "HighFrequency"; p.instruction = "match_word";
  p.summary = "Hear a tricky word, find it";
  p.answer = {true, false, false, false};
  p.option = {false, true, false, false};
  SetCase(p, "AsIs", "AsIs");
  p.optionsOnScreen = 4; p.percentCorrect = 0.25;
  std::vector<const Tricky*> taught;
  for (int w = s.from; w >= 1; --w) for (const auto& t : b.c_.tricky) if (t.world == w) taught.push_back(&t);
  if (taught.empty()) Unfillable(s, "no tricky word is taught yet");
  if (taught.size() < 2) Unfillable(s, "needs two tricky words taught");
  // Distractors are other tricky words, the nearest in teaching order
  // first; early worlds know only two or three.
  size_t count = 0;
  for (const Tricky* target : taught) {
    // At most eight questions, taken from the most recently taught words.
    if (count++ >= 8) break;
    Json q = b.TrickyItem(*target);
    std::vector<Json> pick;
    for (const Tricky* t : taught) {
      if (t != target && pick.size() < 6) pick.push_back(b.TrickyItem(*t));
    }
    dice.Shuffle(pick);
    // Six candidates are cut to three after the shuffle, so the distractors vary while staying
    // close to the newest words. With only two tricky words taught there is one distractor and the
    // question has two options.
    pick.resize(std::min<size_t>(pick.size(), 3));
    // Copied before the options are attached to the question; copied later, the right option would
    // carry a nested option list of its own.
    Json answer = q;
    pick.insert(pick.begin() + dice.Next() % (pick.size() + 1), answer);
    q["options"] = Json::array();
    for (Json o : pick) {
      // Compared by id, which is lower-cased, so two table rows differing only in capitals would
      // both count as right.
      o["isAnswer"] = o["id"] == q["id"];
      q["options"].push_back(o);
    }
    p.entries.push_back(q);
  }
}

void MatchPicture(Builder& b, const StageRow& s, StagePlan& p, Dice& dice) {
  p.gameType = "Match"; p.optionType = "Word"; p.answerType = "Word"; p.instruction = "match_picture";
  p.summary = "Read a word, find its picture";
  p.answer = {false, true, false, false};
  p.option = {false, false, true, false};
  p.optionsOnScreen = 4; p.percentCorrect = 0.25;
  std::vector<const Word*> pool;
  for (const Word* w : b.Readable(s.from)) if (w->picture) pool.push_back(w);
  if (pool.size() < 6) Unfillable(s, "needs six readable words with pictures");
  // Targets are the eight newest pictured words, but distractors come from the whole pool. Six
  // words are required, so at least five others exist and cutting them to three never pads the
  // list with null pointers.
  for (size_t i = 0; i < 8 && i < pool.size(); ++i) {
    const Word* target = pool[i];
    std::vector<const Word*> others;
    for (const Word* w : pool) if (w != target) others.push_back(w);
    dice.Shuffle(others);
    others.resize(3);
    others.insert(others.begin() + dice.Next() % 4, target);
    p.entries.push_back(WithOptions(
        b.WordItem(*target), others, [&](const Word* w) { return b.WordItem(*w); },
        [&](const Word* w) { return w == target; }));
  }
}

// Uses no random draws: the letters keep the order newest world first.
void PairCase(Builder& b, const StageRow& s, StagePlan& p, Dice&) {
  p.gameType = "Pair"; p.optionType = "Letter"; p.answerType = "Letter"; p.instruction = "pair_cards";
  p.summary = "Pair big and small letters";
  p.answer = {true, true, false, false};
  p.option = {true, true, false, false};
  SetCase(p, "Lower", "Upper");
  std::vector<char> letters;
  for (int w = s.from; w >= 1 && letters.size() < 5; --w) {
    for (char ch : b.c_.LettersOf(w)) if (letters.size() < 5) letters.push_back(ch);
  }
  if (letters.size() < 3) Unfillable(s, "needs three letters");
  for (char ch : letters) {
    Json q = b.Letter(ch);
    // The pair is the letter with itself; the two cards differ only through the case settings for
    // options and answers.
    q["options"] = Json::array({b.Letter(ch)});
    p.entries.push_back(q);
  }
}

void PairPicture(Builder& b, const StageRow& s, StagePlan& p, Dice& dice) {
  p.gameType = "Pair"; p.optionType = "Word"; p.answerType = "Word"; p.instruction = "pair_cards";
  p.summary = "Pair each picture with its word";
  p.answer = {true, false, true, false};
  p.option = {false, true, false, false};
  std::vector<const Word*> pool;
  for (const Word* w : b.Readable(s.from)) if (w->picture) pool.push_back(w);
  if (pool.size() < 5) Unfillable(s, "needs five readable words with pictures");
  // Cut to the newest eight before shuffling, then to five after it: the five pairs vary but stay
  // among recent words. The check for five above keeps the second cut from adding null pointers.
  pool.resize(std::min<size_t>(pool.size(), 8));
  dice.Shuffle(pool);
  pool.resize(5);
  for (const Word* w : pool) {
    Json q = b.WordItem(*w);
    q["options"] = Json::array({b.WordItem(*w)});
    p.entries.push_back(q);
  }
}

// Rhyme groups readable by a world: rime -> words, groups of two or more.
std::vector<std::vector<const Word*>> RhymeGroups(Builder& b, int from) {
  std::map<std::string, std::vector<const Word*>> by;
  // The map sorts by rime, so this list remembers the order in which rimes were first met. That
  // keeps the families with the newest words in front, where the recipes start picking.
  std::vector<std::string> order;
  for (const Word* w : b.Readable(from)) {
    // Has to be tested before the word is added, since the indexing on the next line creates the
    // key.
    if (!by.count(w->rime)) order.push_back(w->rime);
    by[w->rime].push_back(w);
  }
  std::vector<std::vector<const Word*>> out;
  for (const auto& r : order) if (by[r].size() >= 2) out.push_back(by[r]);
  return out;
}

void PairRhyme(Builder& b, const StageRow& s, StagePlan& p, Dice& dice) {
  p.gameType = "Pair"; p.optionType = "Rhyming"; p.answerType = "Rhyming"; p.instruction = "pair_rhyme";
  p.summary = "Pair words that rhyme";
  p.answer = {true, true, false, false};
  p.option = {true, true, false, false};
  auto groups = RhymeGroups(b, s.from);
  if (groups.size() < 4) Unfillable(s, "needs four rhyme families");
  groups.resize(std::min<size_t>(groups.size(), 5));
  for (auto& g : groups) {
    std::vector<const Word*> pick = g;
    // Each family holds at least two words, so the first two after the shuffle always exist and
    // are a rhyming pair.
    dice.Shuffle(pick);
    Json q = b.RhymeItem(*pick[0]);
    q["options"] = Json::array({b.RhymeItem(*pick[1])});
    p.entries.push_back(q);
  }
}

// One recipe for both kinds of tile. The flag decides what a piece is, and with it which words
// fit: ship is four pieces by letters and three when sh counts as one.
void Build(Builder& b, const StageRow& s, StagePlan& p, Dice& dice, bool graphemes) {
  p.gameType = "Build"; p.optionType = graphemes ? "Grapheme" : "Letter"; p.answerType = "Word";
  p.instruction = graphemes ? "build_graphemes" : "build_letters";
  p.summary = graphemes ? "Build words from letter groups" : "Build words from letters";
  p.option = {true, true, false, false};
  std::vector<const Word*> pool;
  for (const Word* w : b.Readable(s.from)) {
    const size_t n = graphemes ? w->graphemes.size() : w->letters.size();
    if (n >= 2 && n <= 7) pool.push_back(w);
  }
  std::vector<const Word*> pictured;
  for (const Word* w : pool) if (w->picture) pictured.push_back(w);
  // Pictures are shown for all words or none. With five or more pictured words the pool keeps only
  // those; with fewer, every word stays in and the stage relies on the spoken word.
  const bool usePictures = pictured.size() >= 5;
  if (usePictures) pool = pictured;
  if (pool.size() < 4) Unfillable(s, "needs four readable words of 2 to 7 pieces");
  p.answer = {true, false, usePictures, false};
  pool.resize(std::min<size_t>(pool.size(), 8));
  std::vector<char> letters;
  for (int w = s.from; w >= 1; --w) for (char ch : b.c_.LettersOf(w)) letters.push_back(ch);
  const auto taught = b.Taught(s.from);
  for (const Word* w : pool) {
    Json q = b.WordItem(*w);
    std::vector<Json> tiles;
    std::set<std::string> shown;
    if (graphemes) {
      for (const auto& id : w->graphemes) {
        // The word's own pieces go in without a duplicate check, because a word such as egg needs
        // both its g tiles. The set only keeps the spare tiles from repeating a spelling already
        // there.
        tiles.push_back(b.GraphemeItem(*b.c_.FindGrapheme(id)));
        shown.insert(b.c_.FindGrapheme(id)->text);
      }
      std::vector<const Grapheme*> spare(taught.begin(), taught.end());
      dice.Shuffle(spare);
      for (const Grapheme* g : spare) {
        // Up to three spare tiles: a word of three pieces gets at most six tiles. The cap of ten
        // equals the longest allowed word, seven pieces, plus three.
        if (tiles.size() >= std::min<size_t>(10, w->graphemes.size() + 3)) break;
        if (shown.insert(g->text).second) tiles.push_back(b.GraphemeItem(*g));
      }
    } else {
      for (const auto& l : w->letters) {
        tiles.push_back(b.Letter(l[0]));
        shown.insert(l);
      }
      std::vector<char> spare = letters;
      dice.Shuffle(spare);
      for (char ch : spare) {
        if (tiles.size() >= std::min<size_t>(10, w->letters.size() + 3)) break;
        if (shown.insert(std::string(1, ch)).second) tiles.push_back(b.Letter(ch));
      }
    }
    // Needed because the word's pieces were added first and in order, which would give the answer
    // away.
    dice.Shuffle(tiles);
    q["options"] = tiles;
    p.entries.push_back(q);
  }
}

void Identify(Builder& b, const StageRow& s, StagePlan& p, Dice& dice) {
  p.gameType = "Identify"; p.optionType = "Word"; p.answerType = "Word"; p.instruction = "bubblepop_real";
  p.summary = "Pop the real words";
  p.option = {false, true, false, false};
  p.optionsOnScreen = 5; p.optionLifespan = 9; p.nonsense = "Both";
  std::vector<const Word*> real = b.Readable(s.from), made;
  // Asks for all words, then keeps the ones marked as not real, in the same newest-first order.
  for (const Word* w : b.Readable(s.from, false)) if (!w->real) made.push_back(w);
  if (real.size() < 5 || made.size() < 3) Unfillable(s, "needs five real and three made-up words");
  real.resize(std::min<size_t>(real.size(), 10));
  made.resize(std::min<size_t>(made.size(), 6));
  std::vector<const Word*> all = real;
  all.insert(all.end(), made.begin(), made.end());
  dice.Shuffle(all);
  // The entries have no options. Each word is judged by the isReal field that WordItem writes,
  // with at most ten real and six made-up words in one mixed list.
  for (const Word* w : all) p.entries.push_back(b.WordItem(*w));
}

void CollectSound(Builder& b, const StageRow& s, StagePlan& p, Dice& dice) {
  p.gameType = "Collect"; p.optionType = "StartPhoneme"; p.answerType = "Phoneme"; p.instruction = "collect_sound";
  p.summary = "Feed the monster pictures that start with the sound";
  p.answer = {true, true, false, true};
  p.option = {true, false, true, false};
  p.percentCorrect = 0.4;
  const auto pictured = b.Pictured(s.from);
  int made = 0;
  // Tries sounds from the newest back and skips those with too few pictures, so the six questions
  // may reach into earlier worlds. The pictures may come from worlds not yet reached, since these
  // words are not read here.
  for (const std::string& target : b.TaughtPhonemes(s.from)) {
    if (made >= 6) break;
    std::vector<const Word*> right, wrong;
    const auto taught = b.TaughtPhonemes(s.from);
    for (const Word* w : pictured) {
      if (b.StartOf(*w) == target) right.push_back(w);
      else if (std::find(taught.begin(), taught.end(), b.StartOf(*w)) != taught.end()) wrong.push_back(w);
    }
    // A sound with a single matching picture is passed over rather than failing the stage; only
    // fewer than three usable sounds in the end is an error.
    if (right.size() < 2) continue;
    dice.Shuffle(right);
    dice.Shuffle(wrong);
    // Keeps two or three right pictures, by a draw; with only two available it is always two.
    // Wrong ones then fill up to six, and they start only with sounds already taught.
    right.resize(std::min<size_t>(right.size(), 2 + dice.Next() % 2));
    std::vector<const Word*> opts = right;
    for (const Word* w : wrong) if (opts.size() < 6) opts.push_back(w);
    dice.Shuffle(opts);
    p.entries.push_back(WithOptions(
        b.PhonemeItem(target), opts, [&](const Word* w) { return b.SoundItem(*w, "StartPhoneme", "sp.", b.StartOf(*w)); },
        [&](const Word* w) { return b.StartOf(*w) == target; }));
    ++made;
  }
  if (made < 3) Unfillable(s, "needs three taught sounds that start two pictured words each");
}

void CollectLetter(Builder& b, const StageRow& s, StagePlan& p, Dice& dice) {
  p.gameType = "Collect"; p.optionType = "StartGrapheme"; p.answerType = "Grapheme"; p.instruction = "collect_letter";
  p.summary = "Feed the monster words that start with the letters";
  p.answer = {true, true, false, false};
  p.option = {false, true, false, false};
  p.percentCorrect = 0.4;
  const auto readable = b.Readable(s.from);
  int made = 0;
  for (const Grapheme* target : b.Taught(s.from)) {
    if (made >= 6) break;
    std::vector<const Word*> right, wrong;
    for (const Word* w : readable) {
      const Grapheme* first = b.c_.FindGrapheme(w->graphemes.front());
      // Compares addresses, so it relies on Taught and FindGrapheme pointing into the same table.
      // A word that starts with the same written letter but another grapheme is neither right nor
      // wrong: for target s, a word starting with sh is left out, as it does begin with an s on
      // the page.
      if (first == target) right.push_back(w);
      else if (first->text != target->text && first->text[0] != target->text[0]) wrong.push_back(w);
    }
    if (right.size() < 2) continue;
    dice.Shuffle(right);
    dice.Shuffle(wrong);
    right.resize(std::min<size_t>(right.size(), 3));
    std::vector<const Word*> opts = right;
    for (const Word* w : wrong) if (opts.size() < 6) opts.push_back(w);
    dice.Shuffle(opts);
    p.entries.push_back(WithOptions(
        b.GraphemeItem(*target), opts, [&](const Word* w) { return b.StartGraphemeItem(*w); },
        [&](const Word* w) { return b.c_.FindGrapheme(w->graphemes.front()) == target; }));
    ++made;
  }
  if (made < 3) Unfillable(s, "needs three graphemes that start two readable words each");
}

void CollectRhyme(Builder& b, const StageRow& s, StagePlan& p, Dice& dice) {
  p.gameType = "Collect"; p.optionType = "Rhyming"; p.answerType = "Rhyming"; p.instruction = "collect_rhyme";
  p.summary = "Feed the monster words that rhyme";
  p.answer = {true, true, false, false};
  p.option = {true, true, false, false};
  p.percentCorrect = 0.4;
  auto groups = RhymeGroups(b, s.from);
  // Holds pointers into groups, so that vector must not be changed or resized while these are in
  // use.
  std::vector<const std::vector<const Word*>*> big;
  for (const auto& g : groups) if (g.size() >= 3) big.push_back(&g);
  if (big.size() < 3 || groups.size() < 4) Unfillable(s, "needs three rhyme families of three words");
  for (size_t i = 0; i < big.size() && i < 6; ++i) {
    std::vector<const Word*> family = *big[i];
    dice.Shuffle(family);
    const Word* shown = family[0];
    // The first word is the one shown and up to three relatives are right answers: a family of
    // three gives two, a family of five gives three.
    std::vector<const Word*> opts(family.begin() + 1, family.begin() + std::min<size_t>(family.size(), 4));
    std::vector<const Word*> others;
    // Wrong answers come only from other families of at least two readable words. Requiring a
    // fourth family makes sure there are enough of them.
    for (const auto& g : groups) if (g[0]->rime != shown->rime) others.insert(others.end(), g.begin(), g.end());
    dice.Shuffle(others);
    for (const Word* w : others) if (opts.size() < 6) opts.push_back(w);
    dice.Shuffle(opts);
    p.entries.push_back(WithOptions(
        b.RhymeItem(*shown), opts, [&](const Word* w) { return b.RhymeItem(*w); },
        [&](const Word* w) { return w->rime == shown->rime; }));
  }
}

void TrueOrFalseStart(Builder& b, const StageRow& s, StagePlan& p, Dice& dice) {
  p.gameType = "TrueOrFalse"; p.optionType = "Phoneme"; p.answerType = "StartPhoneme";
  p.instruction = "trueorfalse_sound";
  p.summary = "Does the picture start with the sound?";
  // Early worlds only listen: the word is not shown written until its
  // letters are taught.
  const bool read = s.from >= 8;
  p.option = {true, read, true, true};
  p.answer = p.option;
  p.optionsOnScreen = 2;
  const auto phonemes = b.TaughtPhonemes(s.from);
  std::vector<const Word*> pool;
  for (const Word* w : read ? b.Readable(s.from) : b.Pictured(s.from)) {
    if (w->picture && std::find(phonemes.begin(), phonemes.end(), b.StartOf(*w)) != phonemes.end()) pool.push_back(w);
  }
  if (pool.size() < 6 || phonemes.size() < 3) Unfillable(s, "needs six pictured words");
  dice.Shuffle(pool);
  pool.resize(std::min<size_t>(pool.size(), 8));
  // Only the first question's truth is drawn; it then flips each time, so eight questions hold
  // four true and four false, and seven differ by one.
  bool truth = dice.Next() % 2;
  for (const Word* w : pool) {
    std::string shown = b.StartOf(*w);
    if (!truth || std::find(phonemes.begin(), phonemes.end(), shown) == phonemes.end()) {
      std::vector<std::string> others;
      for (const auto& ph : phonemes) if (ph != shown) others.push_back(ph);
      // At least three distinct sounds were required, so there are always two or more false ones
      // to pick from.
      shown = others[dice.Next() % others.size()];
    }
    Json q = b.SoundItem(*w, "StartPhoneme", "sp.", b.StartOf(*w));
    Json o = b.PhonemeItem(shown);
    // Worked out from the sound actually offered rather than from the alternating flag, so the
    // mark cannot disagree with the question.
    o["isAnswer"] = shown == b.StartOf(*w);
    q["options"] = Json::array({o});
    p.entries.push_back(q);
    truth = !truth;
  }
}

void FillWord(Builder& b, const StageRow& s, StagePlan& p, Dice& dice) {
  p.gameType = "Fill"; p.optionType = "Grapheme"; p.answerType = "FillWord"; p.instruction = "fill_word";
  p.summary = "Fill the missing letters";
  p.option = {true, true, false, false};
  // Ids of the graphemes introduced in this very world. They are preferred as gaps, so the stage
  // practises what is new.
  std::set<std::string> fresh;
  for (const auto& g : b.c_.graphemes) if (g.world == s.from) fresh.insert(g.id);
  std::vector<const Word*> pool;
  for (const Word* w : b.Readable(s.from)) if (w->graphemes.size() >= 2) pool.push_back(w);
  std::vector<const Word*> pictured;
  for (const Word* w : pool) if (w->picture) pictured.push_back(w);
  const bool usePictures = pictured.size() >= 5;
  if (usePictures) pool = pictured;
  if (pool.size() < 4) Unfillable(s, "needs four readable words");
  p.answer = {true, false, usePictures, false};
  std::vector<std::string> gaps;
  std::vector<Json> items;
  std::map<std::string, std::string> gapIdOfText;  // one grapheme id per written gap
  for (const Word* w : pool) {
    if (items.size() >= 6) break;
    size_t gap = w->graphemes.size();
    for (size_t i = 0; i < w->graphemes.size(); ++i) if (fresh.count(w->graphemes[i])) { gap = i; break; }
    // A word with nothing new loses its first vowel instead. If only sh is new, ship gets its gap
    // at sh, position 0, and cat at a, position 1.
    if (gap == w->graphemes.size()) {
      for (size_t i = 0; i < w->graphemes.size(); ++i) {
        if (b.c_.FindPhoneme(b.c_.FindGrapheme(w->graphemes[i])->phoneme)->vowel) { gap = i; break; }
      }
    }
    const std::string& gapText = b.c_.FindGrapheme(w->graphemes[gap])->text;
    // The first word to use a written gap fixes which grapheme it stands for. Another word with
    // the same grapheme is still welcome. Skipped words do not count towards the six, so the loop
    // goes further down the pool.
    if (auto [it, added] = gapIdOfText.emplace(gapText, w->graphemes[gap]); !added && it->second != w->graphemes[gap]) {
      continue;  // "ow" in cow and in snow look alike: one of them per stage
    }
    items.push_back(b.FillItem(*w, gap));
    if (std::find(gaps.begin(), gaps.end(), w->graphemes[gap]) == gaps.end()) gaps.push_back(w->graphemes[gap]);
  }
  // One option set for the whole stage: every gap's grapheme, then others.
  std::set<std::string> shown;
  Json options = Json::array();
  for (const auto& id : gaps) {
    const Grapheme* g = b.c_.FindGrapheme(id);
    if (shown.insert(g->text).second) options.push_back(b.GraphemeItem(*g));
  }
  auto spare = b.Taught(s.from);
  dice.Shuffle(spare);
  for (const Grapheme* g : spare) {
    if (options.size() >= 6) break;
    if (shown.insert(g->text).second) options.push_back(b.GraphemeItem(*g));
  }
  if (options.size() > 6) Unfillable(s, "the gaps need more than six options");
  std::vector<Json> shuffled(options.begin(), options.end());
  dice.Shuffle(shuffled);
  // Only the first entry carries the options, so it must stay in front and a reader of the level
  // has to look there. There is always a first item, because the first word of the pool cannot
  // clash with an earlier gap.
  items[0]["options"] = shuffled;
  for (auto& i : items) p.entries.push_back(i);
}

void FillSentence(Builder& b, const StageRow& s, StagePlan& p, Dice& dice) {
  p.gameType = "Fill"; p.optionType = "Word"; p.answerType = "Sentence"; p.instruction = "fill_sentence";
  p.summary = "Read the sentence, fill the missing word";
  p.answer = {true, false, false, false};
  p.option = {false, true, false, false};
  std::vector<std::pair<const Sentence*, int>> pool;
  for (int w = s.from; w >= 1; --w) {
    // Restarts for each world and counts in table order. SentenceItem builds both the id and the
    // recording's file name from it.
    int index = 0;
    for (const auto& sen : b.c_.sentences) {
      if (sen.world == w) {
        ++index;
        pool.push_back({&sen, index});
      }
    }
  }
  // Index within the sentence's own world, for stable file names.
  if (pool.size() < 3) Unfillable(s, "needs three sentences readable by this world");
  pool.resize(std::min<size_t>(pool.size(), 5));
  std::vector<Json> items;
  std::set<std::string> shown;
  Json options = Json::array();
  for (auto [sen, index] : pool) {
    items.push_back(b.SentenceItem(*sen, index));
    const Word* w = b.c_.FindWord(Lower(sen->gap));
    // Two sentences with the same missing word share one option. The gap words go in first, so
    // every sentence has its answer in the set.
    if (shown.insert(w->text).second) options.push_back(b.WordItem(*w));
  }
  for (const Word* w : b.Readable(s.from)) {
    // At most five gap words are in the set by now, so there is room for at least one distractor.
    // These are the newest readable words, taken in order, and only the shuffle below mixes them
    // with the answers.
    if (options.size() >= 6) break;
    if (shown.insert(w->text).second) options.push_back(b.WordItem(*w));
  }
  std::vector<Json> shuffled(options.begin(), options.end());
  dice.Shuffle(shuffled);
  items[0]["options"] = shuffled;
  for (auto& i : items) p.entries.push_back(i);
}

void Sort(Builder& b, const StageRow& s, StagePlan& p, Dice& dice, const std::string& where) {
  p.gameType = "Sorting"; p.optionType = "Phoneme"; p.instruction = "sort_bins";
  p.option = {true, true, false, true};
  // Kind and prefix must change together with soundOf below; any other value of where is treated
  // as the middle.
  const char* kind = where == "start" ? "StartPhoneme" : where == "end" ? "EndPhoneme" : "MiddlePhoneme";
  const char* prefix = where == "start" ? "sp." : where == "end" ? "ep." : "mp.";
  p.answerType = kind;
  p.summary = "Sort pictures by their " + where + " sound";
  p.answer = {true, false, true, false};
  auto soundOf = [&](const Word* w) {
    return where == "start" ? b.StartOf(*w) : where == "end" ? b.EndOf(*w) : b.MiddleOf(*w);
  };
  std::vector<const Word*> pool;
  for (const Word* w : b.Pictured(s.from)) {
    // MiddleOf reads the second grapheme, which is a middle only when there are exactly three.
    if (where == "middle" && w->graphemes.size() != 3) continue;
    pool.push_back(w);
  }
  // Bins: taught sounds (this world's first) with at least two pictures,
  // none written like another.
  std::vector<std::string> bins;
  std::set<std::string> texts;
  for (const std::string& ph : b.TaughtPhonemes(s.from)) {
    if (bins.size() >= 3) break;
    // Middle sounds are sorted by vowel only, so a consonant never becomes a bin there.
    if (where == "middle" && !b.c_.FindPhoneme(ph)->vowel) continue;
    int n = 0;
    for (const Word* w : pool) n += soundOf(w) == ph;
    // The order of the two tests matters: a sound with too few pictures fails before its spelling
    // is recorded, so it does not block a later sound written the same way.
    if (n >= 2 && texts.insert(b.PhonemeText(ph)).second) bins.push_back(ph);
  }
  if (bins.size() < 2) Unfillable(s, "needs two taught sounds with two pictures each");
  std::vector<const Word*> items;
  for (const auto& ph : bins) {
    int n = 0;
    // At most three pictures per bin, so with two or three bins of at least two pictures the stage
    // has between four and nine questions.
    for (const Word* w : pool) if (soundOf(w) == ph && n < 3) { items.push_back(w); ++n; }
  }
  dice.Shuffle(items);
  for (const Word* w : items) {
    // Every question offers the same bins in the same order, so the bins stay put while the
    // pictures change.
    p.entries.push_back(WithOptions(
        b.SoundItem(*w, kind, prefix, soundOf(w)), bins, [&](const auto& ph) { return b.PhonemeItem(ph); },
        [&](const auto& ph) { return ph == soundOf(w); }));
  }
}

void Fill(Builder& b, const StageRow& s, StagePlan& p, Dice& dice) {
  const std::string& r = s.recipe;
  if (r == "match-sound") MatchSound(b, s, p, dice);
  else if (r == "match-letter") MatchLetter(b, s, p, dice);
  else if (r == "match-tricky") MatchTricky(b, s, p, dice);
  else if (r == "match-picture") MatchPicture(b, s, p, dice);
  else if (r == "pair-case") PairCase(b, s, p, dice);
  else if (r == "pair-picture") PairPicture(b, s, p, dice);
  else if (r == "pair-rhyme") PairRhyme(b, s, p, dice);
  else if (r == "build-letters") Build(b, s, p, dice, false);
  else if (r == "build-graphemes") Build(b, s, p, dice, true);
  else if (r == "identify") Identify(b, s, p, dice);
  else if (r == "collect-sound") CollectSound(b, s, p, dice);
  else if (r == "collect-letter") CollectLetter(b, s, p, dice);
  else if (r == "collect-rhyme") CollectRhyme(b, s, p, dice);
  else if (r == "tf-start") TrueOrFalseStart(b, s, p, dice);
  else if (r == "fill-word") FillWord(b, s, p, dice);
  else if (r == "fill-sentence") FillSentence(b, s, p, dice);
  else if (r == "sort-start") Sort(b, s, p, dice, "start");
  else if (r == "sort-middle") Sort(b, s, p, dice, "middle");
  else if (r == "sort-end") Sort(b, s, p, dice, "end");
  else Unfillable(s, "unknown recipe");
  // The game type is known only after the recipe has run, so a row whose game column disagrees
  // with its recipe is caught here, at the end.
  if (p.gameType != s.game) Unfillable(s, "the recipe makes a " + p.gameType + " stage, not " + s.game);
}

// The prefix is glued to each key: option gives optionHasAudio, answer gives answerHasAudio.
void AddContents(Json& j, const char* prefix, const Contents& c) {
  const std::string p = prefix;
  j[p + "HasAudio"] = c.audio;
  j[p + "HasText"] = c.text;
  j[p + "HasImage"] = c.image;
  j[p + "HasPhonemeAudio"] = c.phoneme;
}

}  // namespace

std::string SoundFile(const std::string& phoneme) { return "sound_" + phoneme; }
std::string WordFile(const std::string& word) { return "word_" + Lower(word); }

GameContent BuildGame(const Curriculum& c, const std::string& version) {
  GameContent out;
  // The builder writes voice lines and pictures straight into out while the stages are built, and
  // one builder serves the whole game, so rhyme group numbers are shared by all worlds.
  Builder b(c, out);
  Json worlds = Json::array(), stages = Json::array(), levels = Json::object();
  for (const World& w : c.worlds) {
    int mapStages = 0;
    Json placement = Json::array();
    std::set<int> ids;
    for (const StageRow& s : c.stages) {
      if (s.world != w.id) continue;
      ids.insert(s.stage);
      // Stages numbered above 100 are placement tests. They are listed apart and earn no stars:
      // six map stages and one placement stage make a total of 18.
      if (s.stage > 100) placement.push_back(s.stage); else ++mapStages;
    }
    if (!ids.count(1)) throw TableError("stages.tsv: world " + std::to_string(w.id) + " has no stage 1");
    // A second pass, because a stage may unlock one that comes later in the table; all of the
    // world's numbers must be known before any is checked.
    for (const StageRow& s : c.stages) {
      if (s.world != w.id) continue;
      for (int u : s.unlocks) {
        if (!ids.count(u)) Unfillable(s, "unlocks stage " + std::to_string(u) + ", which world " + std::to_string(w.id) + " does not have");
      }
    }
    // Each world unlocks the next; the last one has 0, meaning none.
    worlds.push_back(Json{{"worldId", w.id}, {"unlocks", w.id < kWorlds ? w.id + 1 : 0}, {"description", w.description},
                          {"grade", w.grade}, {"monster", w.monster}, {"theme", w.theme}, {"totalStars", 3 * mapStages},
                          {"placementStages", placement}});
    for (const StageRow& s : c.stages) {
      if (s.world != w.id) continue;
      // World 3, stage 2 is level 3002 and its placement stage 101 is level 3101. Stage numbers
      // must stay below 1000 or they would run into the next world's ids.
      const int levelId = s.world * 1000 + s.stage;
      // A fresh generator per stage, seeded by the level id, so editing one stage does not shift
      // the draws of the others.
      Dice dice(static_cast<uint32_t>(levelId));
      StagePlan p;
      Fill(b, s, p, dice);
      Json unlocks = Json::array();
      for (int u : s.unlocks) unlocks.push_back(std::to_string(u));
      Json st{{"stageId", s.stage}, {"worldId", s.world}, {"levelId", levelId}, {"version", 1},
              {"summary", p.summary}, {"description", s.stage > 100 ? "Placement test: " + p.summary : p.summary},
              {"itemLevel", s.from}, {"gameType", p.gameType}, {"optionType", p.optionType}, {"answerType", p.answerType}};
      AddContents(st, "option", p.option);
      AddContents(st, "answer", p.answer);
      st["instructionAudio"] = p.instruction;
      st["optionLifespan"] = p.optionLifespan;
      st["optionsOnScreen"] = p.optionsOnScreen;
      st["totalQuestions"] = static_cast<int>(p.entries.size());
      st["nonsense"] = p.nonsense;
      st["percentAnswersAtItemLevel"] = 0.5;
      st["percentCorrectOptions"] = p.percentCorrect;
      st["optionCase"] = p.optionCase;
      st["answerCase"] = p.answerCase;
      st["unlocks"] = unlocks;
      stages.push_back(st);
      // The questions are stored apart from the stage record and found through its levelId,
      // written here as a string because JSON object keys are strings.
      levels[std::to_string(levelId)] = p.entries;
    }
  }
  Json store = Json::array();
  for (const StoreRow& s : c.store) {
    const bool book = s.effect == "Book";
    // A book's picture value is used exactly as given and not added to the picture list; any other
    // item's is listed and gets .png in its source name.
    if (!book) out.pictures.push_back(s.picture);
    store.push_back(Json{{"_id", s.id}, {"name", s.name}, {"description", s.description}, {"cost", s.cost},
                         {"effectType", s.effect}, {"effectQuantity", s.quantity},
                         {"imgSrc", book ? s.picture : s.picture + ".png"}, {"s3", !book}, {"worldUnlocked", s.fromWorld}});
  }
  Json curriculum = Json::array();
  for (const World& w : c.worlds) {
    Json g = Json::array(), t = Json::array();
    // Lists the same ids that GraphemeItem and TrickyItem give their items, so the two lists can
    // be joined by id; a change to an id prefix has to be made in both places.
    for (const auto& gr : c.graphemes) if (gr.world == w.id) g.push_back("g." + gr.id);
    for (const auto& tr : c.tricky) if (tr.world == w.id) t.push_back("hf." + Lower(tr.text));
    curriculum.push_back(Json{{"worldId", w.id}, {"graphemes", g}, {"trickyWords", t}});
  }
  // Every letter, sound, grapheme, word and tricky word, whether or not a
  // level uses it: what the content check reads words and sounds from.
  Json items = Json::array();
  // Going through every table also registers the audio and pictures of words no stage picked, so
  // the media lists cover the whole curriculum.
  for (char ch = 'a'; ch <= 'z'; ++ch) items.push_back(b.Letter(ch));
  for (const auto& p : c.phonemes) items.push_back(b.PhonemeItem(p.id));
  for (const auto& g : c.graphemes) items.push_back(b.GraphemeItem(g));
  for (const auto& w : c.words) items.push_back(b.WordItem(w));
  for (const auto& t : c.tricky) items.push_back(b.TrickyItem(t));
  // The picture books' text, page by page, as written into their PDFs:
  // what the content check reads them by and the book check compares with.
  Json bookTexts = Json::array();
  for (const Book& book : c.books) {
    Json pages = Json::array();
    for (const BookPage& p : book.pages) pages.push_back(Json{{"text", p.text}, {"picture", p.picture}});
    bookTexts.push_back(Json{{"name", book.name}, {"worldId", book.world}, {"pages", pages}});
  }
  // Done last, when the builder has already put all voice lines and pictures into out; only the
  // JSON part is still to be set.
  out.game = Json{{"version", version}, {"worlds", worlds}, {"stages", stages}, {"levels", levels},
                  {"storeItems", store}, {"books", Json::array()}, {"bookTexts", bookTexts},
                  {"curriculum", curriculum}, {"items", items}};
  return out;
}

}  // namespace mmcontent
