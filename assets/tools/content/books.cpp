// books.tsv: the picture books' pages, checked as they are read.
#include <cctype>
#include <cstdio>

#include "model.h"
#include "tables.h"

namespace mmcontent {

// Pads to two digits: world 3 gives "world03".
std::string BookName(int world) {
  char name[16];
  std::snprintf(name, sizeof name, "world%02d", world);
  return name;
}

void ReadBooks(Curriculum& c, const std::filesystem::path& dir, const std::set<std::string>& pictures) {
  c.books.clear();
  // One book per world, even without pages, so that world w is found at index w - 1.
  for (int w = 1; w <= kWorlds; ++w) c.books.push_back(Book{w, BookName(w), {}});
  for (const Row& row : ReadTable(dir / "books.tsv", 3)) {
    const int world = row.Int(0, 1, kWorlds, "the world");
    BookPage page{row[1], row[2], {}, row.line};
    if (!pictures.count(page.picture)) row.Fail("'" + page.picture + "' has no recipe in pictures.txt");
    // This and the loop below force the rows into world order without gaps: 1, 1, 2 passes, 1, 3
    // fails at the 3, and 1, 2, 1 fails at the last row.
    if (world > 1 && c.books[world - 2].pages.empty()) row.Fail("books come in world order; world " +
                                                                std::to_string(world - 1) + " has none yet");
    for (const Book& later : c.books) {
      if (later.world > world && !later.pages.empty()) row.Fail("books come in world order");
    }
    int sentences = 0;
    bool open = false;
    std::string word;
    // The added space closes a word that ends the text, so it is checked like the others.
    for (char ch : page.text + " ") {
      if (std::isalpha(static_cast<unsigned char>(ch))) {
        word += ch;
        open = true;
        continue;
      }
      if (!word.empty()) {
        if (!c.Readable(word, world)) {
          row.Fail("'" + word + "' is not a word or tricky word taught by world " + std::to_string(world));
        }
        page.words.push_back(word);
        word.clear();
      }
      if (ch == '.' || ch == '!' || ch == '?') {
        // Counts only marks that follow a letter: "Stop!!" is one sentence. Letters after the last
        // mark leave open set, and the page is refused below.
        if (open) ++sentences;
        open = false;
      } else if (ch != ' ' && ch != ',') {
        row.Fail(std::string("a page holds letters, spaces and , . ! ? only, not '") + ch + "'");
      }
    }
    if (open || sentences < 1 || sentences > 2) row.Fail("a page holds one or two sentences, each ending in . ! or ?");
    c.books[world - 1].pages.push_back(page);
  }
  // Page counts wait until the whole table is read, as a book grows row by row; worlds without
  // rows are checked too.
  for (const Book& b : c.books) {
    const int n = static_cast<int>(b.pages.size());
    if (n < kBookMinPages || n > kBookMaxPages) {
      throw TableError("books.tsv: the book of world " + std::to_string(b.world) + " has " + std::to_string(n) +
                       " pages; a book has " + std::to_string(kBookMinPages) + " to " + std::to_string(kBookMaxPages));
    }
  }
}

}  // namespace mmcontent
