// The content check's part for picture books: every book the store sells is
// a whole PDF file under books/, and every book's text ("bookTexts") is
// readable by its world, page by page.
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>

#include "server/content_check_state.h"

namespace server::contentcheck {
namespace {

constexpr size_t kMinPages = 8, kMaxPages = 12;

// A fault text, or empty when the file is there and looks like a whole PDF.
std::string PdfFileFault(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "is missing";
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.rfind("%PDF-", 0) != 0) return "is not a PDF file";
  if (bytes.find("%%EOF", bytes.size() > 1024 ? bytes.size() - 1024 : 0) == std::string::npos) return "is cut short";
  return {};
}

}  // namespace

void CheckBooks(State& s) {
  const std::filesystem::path folder = s.dir / "books";
  std::set<std::string> checkedFiles;
  for (const char* list : {"storeItems", "books"}) {
    for (const json& item : s.game.value(list, json::array())) {
      if (Text(item, "effectType") != "Book" && std::string(list) != "books") continue;
      const std::string name = Text(item, "imgSrc");
      if (!checkedFiles.insert(name).second) continue;
      if (std::string fault = PdfFileFault(folder / (name + ".pdf")); !fault.empty()) {
        s.Fault("the book " + Text(item, "_id") + ": books/" + name + ".pdf " + fault);
      }
    }
  }
  for (const json& book : s.game.value("bookTexts", json::array())) {
    const std::string name = Text(book, "name");
    const int64_t world = book.value("worldId", int64_t{0});
    const json pages = book.value("pages", json::array());
    if (pages.size() < kMinPages || pages.size() > kMaxPages) {
      s.Fault("the book " + name + " has " + std::to_string(pages.size()) + " pages, not 8 to 12");
    }
    if (!checkedFiles.count(name)) {
      if (std::string fault = PdfFileFault(folder / (name + ".pdf")); !fault.empty()) {
        s.Fault("the book " + name + ": books/" + name + ".pdf " + fault);
      }
    }
    for (size_t p = 0; p < pages.size(); ++p) {
      std::string word;
      for (char c : Text(pages[p], "text") + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
          word += c;
          continue;
        }
        if (word.empty()) continue;
        if (std::string missing = Unreadable(s, word, world); !missing.empty()) {
          s.Fault("the book " + name + " page " + std::to_string(p + 1) + " uses '" + word + "' before " + missing +
                  " is taught");
        }
        word.clear();
      }
    }
  }
}

}  // namespace server::contentcheck
