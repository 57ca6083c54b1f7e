/*
 * Reads the curriculum tables into one Curriculum, stopping at the first row that breaks a rule.
 * The order of reading matters, because rows are checked against tables already loaded: graphemes
 * need the sounds, words need the graphemes, and sentences and books need the words and tricky
 * words. The lookups are linear searches that return pointers into the vectors, and these checks
 * are built on them. Table order carries meaning too: graphemes stand in teaching order, which the
 * letter lookups depend on.
 */
#include "model.h"

#include "server/content_spelling.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

namespace mmcontent {
namespace {

// The six themes repeat: world 7 gives (7 - 1) % 6 = 0, which is water again.
constexpr std::array<const char*, 6> kThemes{"water", "cave", "forest", "moor", "sky", "winter"};
// One for each world, at index id - 1.
constexpr std::array<const char*, 25> kMonsters{
    "ack", "bood", "caga", "dindow", "elp", "frug", "grimp", "hender", "ippa", "jig", "ko", "laz", "marf",
    "nim", "obb", "pesh", "quamp", "rikken", "thup", "urg", "vorp", "wibbin", "xar", "yeep", "zababa"};
const std::set<std::string> kGames{"Build", "Match", "Collect", "Identify", "TrueOrFalse", "Sorting", "Pair", "Fill"};

bool IsLowerWord(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Handles real and made-up words alike, and needs the phonemes and graphemes loaded first. For
// "ship" written as sh i p, the pieces must join to "ship", none may be taught after the word's
// world, and the rime becomes "i+p".
void ReadWords(Curriculum& c, const std::vector<Row>& rows, bool real, const std::set<std::string>& pictures) {
  for (const Row& row : rows) {
    Word w;
    w.text = row[0];
    w.real = real;
    if (!IsLowerWord(w.text)) row.Fail("the word '" + w.text + "' must be lower-case letters");
    w.world = row.Int(1, 1, kWorlds, "the world");
    w.graphemes = SplitWords(row[2]);
    std::vector<std::string> texts;
    int needed = 1;
    const Grapheme* firstVowel = nullptr;
    for (const std::string& id : w.graphemes) {
      const Grapheme* g = c.FindGrapheme(id);
      if (!g) row.Fail("'" + id + "' is not a grapheme of graphemes.tsv");
      texts.push_back(g->text);
      // Ends as the latest world among the graphemes: pieces from worlds 1, 5 and 2 give 5, so a
      // word placed in world 4 is refused below.
      needed = std::max(needed, g->world);
      // FindPhoneme cannot return null here, since LoadCurriculum admits a grapheme only when its
      // sound is known.
      if (!firstVowel && c.FindPhoneme(g->phoneme)->vowel) firstVowel = g;
    }
    const std::string joined = JoinGraphemes(texts);
    if (joined != w.text) {
      row.Fail("the graphemes '" + row[2] + "' spell '" + joined + "', not '" + w.text + "'");
    }
    if (needed > w.world) {
      row.Fail("'" + w.text + "' needs graphemes taught in world " + std::to_string(needed) +
               ", after its world " + std::to_string(w.world));
    }
    if (!firstVowel) row.Fail("'" + w.text + "' has no vowel sound");
    for (char ch : w.text) w.letters.push_back(std::string(1, ch));
    bool seenVowel = false;
    for (const std::string& id : w.graphemes) {
      const Grapheme* g = c.FindGrapheme(id);
      // Comparing addresses works because the graphemes vector does not change while words are
      // read, so the same id gives the same pointer.
      if (g == firstVowel) seenVowel = true;
      // Ids are joined rather than written forms, so "ow" and "ow:oa" make different rimes.
      if (seenVowel) w.rime += (w.rime.empty() ? "" : "+") + g->id;
    }
    // A made-up word gets no picture, even when a picture has its name.
    w.picture = real && pictures.count(w.text);
    // c.words holds both kinds by the second call, so a made-up word that is also a real one is
    // refused here.
    for (const Word& other : c.words) {
      if (other.text == w.text) row.Fail("'" + w.text + "' appears twice");
    }
    c.words.push_back(std::move(w));
  }
}

}  // namespace

std::string JoinGraphemes(const std::vector<std::string>& texts) { return contentspelling::JoinGraphemes(texts); }

// Null when unknown. The pointer leads into the vector and is valid only until that vector grows;
// the same holds for the other lookups.
const Phoneme* Curriculum::FindPhoneme(const std::string& id) const {
  for (const auto& p : phonemes) if (p.id == id) return &p;
  return nullptr;
}
const Grapheme* Curriculum::FindGrapheme(const std::string& id) const {
  for (const auto& g : graphemes) if (g.id == id) return &g;
  return nullptr;
}
// The match is exact and the stored words are lower case, so callers pass the text through Lower
// first.
const Word* Curriculum::FindWord(const std::string& text) const {
  for (const auto& w : words) if (w.real && w.text == text) return &w;
  return nullptr;
}
const Tricky* Curriculum::FindTricky(const std::string& text) const {
  for (const auto& t : tricky) if (Lower(t.text) == Lower(text)) return &t;
  return nullptr;
}

// The first grapheme holding the letter decides, even one of several letters, and teaching order
// makes that the earliest world. A letter found nowhere gives kWorlds + 1, which is later than
// every real world.
int Curriculum::LetterWorld(char letter) const {
  for (const auto& g : graphemes) {
    if (g.text.find(letter) != std::string::npos) return g.world;
  }
  return kWorlds + 1;
}

// A letter belongs only to the world that first shows it: with s in world 1 and sh in world 5,
// world 5 gains h alone, provided no earlier grapheme has h.
std::vector<char> Curriculum::LettersOf(int world) const {
  std::vector<char> out;
  for (const auto& g : graphemes) {
    for (char ch : g.text) {
      if (ch != '_' && LetterWorld(ch) == world && std::find(out.begin(), out.end(), ch) == out.end()) {
        out.push_back(ch);
      }
    }
  }
  return out;
}

// A tricky word is judged by its own entry alone. Other text must be a real word, so made-up and
// unknown words are not readable in any world.
bool Curriculum::Readable(const std::string& word, int world) const {
  if (const Tricky* t = FindTricky(word)) return t->world <= world;
  const Word* w = FindWord(Lower(word));
  return w && w->world <= world;
}

Curriculum LoadCurriculum(const std::filesystem::path& dir, const std::vector<std::string>& pictureList) {
  Curriculum c;
  const std::set<std::string> pictures(pictureList.begin(), pictureList.end());
  for (const Row& row : ReadTable(dir / "phonemes.tsv", 5)) {
    Phoneme p{row[0], false, row[2], row.Int(3, 80, 450, "the speed"), row[4]};
    if (row[1] != "v" && row[1] != "c") row.Fail("the kind must be v (vowel) or c (consonant), not '" + row[1] + "'");
    p.vowel = row[1] == "v";
    if (c.FindPhoneme(p.id)) row.Fail("the sound '" + p.id + "' appears twice");
    // MakeMedia puts the brackets around phoneme input itself.
    if (p.espeak.find_first_of("[]") != std::string::npos) row.Fail("write the espeak-ng phonemes without [[ ]]");
    c.phonemes.push_back(p);
  }
  for (const Row& row : ReadTable(dir / "graphemes.tsv", 4)) {
    Grapheme g{row[0], row[1], row[2], row.Int(3, 1, kWorlds, "the world")};
    if (!c.FindPhoneme(g.phoneme)) row.Fail("'" + g.phoneme + "' is not a sound of phonemes.tsv");
    if (c.FindGrapheme(g.id)) row.Fail("the grapheme '" + g.id + "' appears twice");
    // Leaves out the second character, so a_e is tested as "ae". A misplaced mark fails one of the
    // two tests: ab_ becomes "a_", which is not all letters, and a_ is not three characters long.
    const std::string plain = g.text.find('_') == std::string::npos ? g.text : g.text.substr(0, 1) + g.text.substr(2);
    if (!IsLowerWord(plain) || (g.text.find('_') != std::string::npos && g.text.size() != 3)) {
      row.Fail("the grapheme '" + g.text + "' must be lower-case letters, a split vowel written like a_e");
    }
    // Ids are unique, so only one sound of "ow" can have the plain id; another is written like
    // "ow:oa".
    if (g.id != g.text && g.id != g.text + ":" + g.phoneme) {
      row.Fail("the id of '" + g.text + "' sounding '" + g.phoneme + "' must be '" + g.text + "' or '" + g.text + ":" +
               g.phoneme + "'");
    }
    // LetterWorld takes the first match as the earliest, so a later row may not go back to an
    // earlier world. Equal worlds are fine.
    if (!c.graphemes.empty() && g.world < c.graphemes.back().world) row.Fail("graphemes must be in teaching order");
    c.graphemes.push_back(g);
  }
  for (const Row& row : ReadTable(dir / "worlds.tsv", 5)) {
    World w{row.Int(0, 1, kWorlds, "the world"), row[1], row[2], row[3], row[4]};
    // Refuses gaps, repeats and swapped rows, which keeps world n at index n - 1.
    if (w.id != static_cast<int>(c.worlds.size()) + 1) row.Fail("worlds must be numbered 1, 2, 3 ... in order");
    if (w.theme != kThemes[(w.id - 1) % 6]) {
      row.Fail("world " + std::to_string(w.id) + " has the theme '" + kThemes[(w.id - 1) % 6] +
               "' in the world art, not '" + w.theme + "'");
    }
    if (w.monster != kMonsters[w.id - 1]) {
      row.Fail("world " + std::to_string(w.id) + "'s monster in the world art is '" + kMonsters[w.id - 1] + "', not '" +
               w.monster + "'");
    }
    c.worlds.push_back(w);
  }
  // The ids run without gaps and stop at kWorlds, so what is left to catch is a table that ends
  // early.
  if (c.worlds.size() != kWorlds) throw TableError("worlds.tsv: expected 25 worlds, found " + std::to_string(c.worlds.size()));
  for (const Row& row : ReadTable(dir / "tricky.tsv", 2)) {
    Tricky t{row[0], row.Int(1, 1, kWorlds, "the world")};
    // Case is ignored, so "The" and "the" count as the same word.
    if (c.FindTricky(t.text)) row.Fail("the tricky word '" + t.text + "' appears twice");
    c.tricky.push_back(t);
  }
  ReadWords(c, ReadTable(dir / "words.tsv", 3), true, pictures);
  // With a word in both tables, Readable would follow the tricky entry and ignore the world given
  // in words.tsv.
  for (const Word& w : c.words) {
    if (c.FindTricky(w.text)) {
      throw TableError("words.tsv: '" + w.text + "' is also a tricky word; keep it in one table");
    }
  }
  ReadWords(c, ReadTable(dir / "nonsense.tsv", 3), false, pictures);
  for (const Row& row : ReadTable(dir / "sentences.tsv", 2)) {
    Sentence s;
    s.world = row.Int(0, 1, kWorlds, "the world");
    s.text = row[1];
    s.line = row.line;
    const auto open = s.text.find('['), close = s.text.find(']');
    // At least one character must stand between the brackets: "[]" has close = open + 1 and is
    // refused.
    if (open == std::string::npos || close == std::string::npos || close < open + 2 ||
        s.text.find('[', open + 1) != std::string::npos) {
      row.Fail("a sentence needs exactly one [missing word]");
    }
    // In "The [cat] sat", open is 4 and close is 8, so this takes 3 characters from position 5.
    s.gap = s.text.substr(open + 1, close - open - 1);
    if (s.text.find_first_of("0123456789$*\\_") != std::string::npos) row.Fail("sentences may not hold digits or $ * \\ _");
    std::string word;
    // The added space ends the last word when the text stops on a letter. Anything that is not a
    // letter splits words, brackets and apostrophes included, and words keep their capitals.
    for (char ch : s.text + " ") {
      if (std::isalpha(static_cast<unsigned char>(ch))) {
        word += ch;
      } else if (!word.empty()) {
        s.words.push_back(word);
        if (!c.Readable(word, s.world)) {
          row.Fail("'" + word + "' is not a word or tricky word taught by world " + std::to_string(s.world));
        }
        word.clear();
      }
    }
    // A tricky word is readable but cannot be the gap. Two words in the brackets also fail here,
    // as the gap is looked up as one text.
    if (!c.FindWord(Lower(s.gap))) row.Fail("the missing word '" + s.gap + "' must be a word of words.tsv");
    if (s.gap.size() > 9) row.Fail("the missing word may have at most 9 letters");
    c.sentences.push_back(s);
  }
  for (const Row& row : ReadTable(dir / "stages.tsv", 6)) {
    StageRow s;
    s.world = row.Int(0, 1, kWorlds, "the world");
    s.stage = row.Int(1, 1, 999, "the stage");
    s.game = row[2];
    s.recipe = row[3];
    if (!kGames.count(s.game)) row.Fail("'" + s.game + "' is not a game type");
    if (row[4] != "-") {
      for (auto& id : SplitWords(row[4], ',')) {
        // A copy of the row with a single cell gives each number of a list such as "2,3" the same
        // range check and the same place in error messages.
        Row cell = row;
        cell.cells = {id};
        s.unlocks.push_back(cell.Int(0, 1, 999, "an unlocked stage"));
      }
    }
    s.from = row.Int(5, 1, kWorlds, "the world items come from");
    // World and stage together identify a row, so different worlds may use the same stage number.
    for (const StageRow& other : c.stages) {
      if (other.world == s.world && other.stage == s.stage) row.Fail("stage " + std::to_string(s.stage) + " of world " + std::to_string(s.world) + " appears twice");
    }
    c.stages.push_back(s);
  }
  for (const Row& row : ReadTable(dir / "store.tsv", 8)) {
    // The values follow the order of StoreRow's fields, texts before numbers, which is why columns
    // 6 and 7 come ahead of 3 to 5.
    StoreRow s{row[0], row[1], row[2], row[6], row[7], row.Int(3, 1, 25, "the quantity"), row.Int(4, 1, 100000, "the cost"),
               row.Int(5, 1, kWorlds, "the first world")};
    if (s.effect != "Storage" && s.effect != "Health" && s.effect != "Book") {
      row.Fail("the effect must be Storage, Health or Book, not '" + s.effect + "'");
    }
    c.store.push_back(s);
  }
  ReadBooks(c, dir, pictures);
  for (const StoreRow& s : c.store) {
    // For a book the quantity is its world number, so 7 calls for the picture "world07". StoreRow
    // keeps no line number, so the message names the item's id.
    if (s.effect == "Book" && s.picture != BookName(s.quantity)) {
      throw TableError("store.tsv: the book item '" + s.id + "' must name its world's book '" + BookName(s.quantity) +
                       "', not '" + s.picture + "'");
    }
  }
  return c;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char can hold for bytes beyond ASCII,
  // hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace mmcontent
