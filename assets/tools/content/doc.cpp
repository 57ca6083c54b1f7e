#include "doc.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace mmcontent {
namespace {

std::string Join(const std::vector<std::string>& v, const std::string& sep) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : sep) + s;
  return out;
}

std::string Sounds(const Curriculum& c, int world) {
  std::vector<std::string> out;
  for (const auto& g : c.graphemes) {
    if (g.world != world) continue;
    const Phoneme* p = c.FindPhoneme(g.phoneme);
    out.push_back("**" + g.text + "** /" + g.phoneme + "/ (" + p->asIn + ")");
  }
  return out.empty() ? "—" : Join(out, ", ");
}

std::vector<std::string> WordsOf(const Curriculum& c, int world, bool real) {
  std::vector<std::string> out;
  for (const auto& w : c.words) if (w.world == world && w.real == real) out.push_back(w.text);
  return out;
}

}  // namespace

std::string CurriculumDoc(const Curriculum& c, const Json& game) {
  std::ostringstream o;
  o << "# Curriculum\n\n"
       "<!-- Written by the content generator from server/content/*.tsv; do not edit by hand.\n"
       "     After changing a table: build/asset-work/mmcontent --tables server/content --curriculum > docs/curriculum.md -->\n\n"
       "Marblemoor teaches reading by synthetic phonics over 25 worlds: single letters and their sounds\n"
       "(s a t p first), blending them into short words, two-letter sounds, long vowels, words with\n"
       "adjacent consonants, split vowels and other spellings of sounds already known, and finally\n"
       "phrases and sentences. Tricky words (common words whose spelling is not yet taught) come in\n"
       "alongside. A world's words use only the graphemes taught by then; listening games (does the\n"
       "picture start with this sound?) may show pictures of any word, because the child hears the\n"
       "word and does not read it.\n\n"
       "## Sequence\n\n"
       "| World | Theme | Taught | Tricky words | Example words |\n|---|---|---|---|---|\n";
  for (const auto& w : c.worlds) {
    std::vector<std::string> tricky;
    for (const auto& t : c.tricky) if (t.world == w.id) tricky.push_back(t.text);
    auto words = WordsOf(c, w.id, true);
    if (words.size() > 6) words.resize(6);
    o << "| " << w.id << " | " << w.theme << " | " << w.description << ": " << Sounds(c, w.id) << " | "
      << (tricky.empty() ? "—" : Join(tricky, ", ")) << " | " << Join(words, ", ") << " |\n";
  }
  o << "\nSounds are written /like this/ by their name in the tables; each grapheme says one sound.\n"
       "A split vowel such as a_e (cake) counts as its two letters around the consonant between them.\n";
  for (const auto& w : c.worlds) {
    o << "\n## World " << w.id << ": " << w.description << "\n\n";
    o << "Theme " << w.theme << ", monster " << w.monster << ", grade " << w.grade << ".\n\n";
    o << "- Graphemes: " << Sounds(c, w.id) << "\n";
    std::vector<std::string> tricky;
    for (const auto& t : c.tricky) if (t.world == w.id) tricky.push_back(t.text);
    o << "- Tricky words: " << (tricky.empty() ? "—" : Join(tricky, ", ")) << "\n";
    std::vector<std::string> words;
    for (const auto& word : c.words) {
      if (word.world == w.id && word.real) words.push_back(word.picture ? word.text + "\\*" : word.text);
    }
    o << "- Words (\\* has a picture): " << (words.empty() ? "—" : Join(words, ", ")) << "\n";
    auto made = WordsOf(c, w.id, false);
    o << "- Made-up words: " << (made.empty() ? "—" : Join(made, ", ")) << "\n";
    std::vector<std::string> sentences;
    for (const auto& s : c.sentences) {
      if (s.world != w.id) continue;
      std::string plain;
      for (char ch : s.text) if (ch != '[' && ch != ']') plain += ch;
      sentences.push_back("\"" + plain + "\"");
    }
    o << "- Phrases and sentences: " << (sentences.empty() ? "—" : Join(sentences, "; ")) << "\n";
    const Book& book = c.books.at(w.id - 1);
    std::vector<std::string> bookWords;
    for (const BookPage& p : book.pages) {
      for (const std::string& word : p.words) {
        std::string lower = word;
        if (word != "I") for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (std::find(bookWords.begin(), bookWords.end(), lower) == bookWords.end()) bookWords.push_back(lower);
      }
    }
    o << "- Book (" << book.name << ".pdf, " << book.pages.size() << " pages), words: " << Join(bookWords, ", ") << "\n\n";
    o << "| Stage | Game | What the child does | Opens |\n|---|---|---|---|\n";
    for (const auto& st : game["stages"]) {
      if (st["worldId"] != w.id) continue;
      std::vector<std::string> opens;
      for (const auto& u : st["unlocks"]) opens.push_back(u.get<std::string>());
      const int id = st["stageId"];
      o << "| " << (id > 100 ? std::to_string(id) + " (placement)" : std::to_string(id)) << " | "
        << st["gameType"].get<std::string>() << " | " << st["description"].get<std::string>() << " | "
        << (opens.empty() ? "—" : Join(opens, ", ")) << " |\n";
    }
  }
  o << "\n## Placement tests\n\n"
       "Worlds 2 to 25 each have four placement stages (101 to 104, not on the map). They draw on what\n"
       "the worlds before them teach, so a child who already reads that far can start at the world.\n\n"
       "## Store\n\n| Item | Effect | Cost | From world |\n|---|---|---|---|\n";
  for (const auto& s : c.store) {
    o << "| " << s.name << " | " << s.effect << " " << s.quantity << " | " << s.cost << " | " << s.fromWorld << " |\n";
  }
  return o.str();
}

}  // namespace mmcontent
