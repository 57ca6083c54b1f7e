// mmcontent: builds the game's content from the tables in server/content.
//
//   mmcontent --tables DIR --out DIR --work DIR --speak speak.sh --voice voice.conf [--level mmlevel]
//             [--font andika.ttf] [--jobs N]
//       writes DIR/game.json (last, in one step), DIR/audio/*.wav, DIR/sprites/*.png,
//       DIR/books/worldNN.pdf and DIR/curriculum.md; media whose input did not change are kept.
//   mmcontent --tables DIR --curriculum
//       prints docs/curriculum.md.
//   mmcontent --tables DIR --svg NAME
//       prints one picture's SVG.
// A bad table row stops it with "file:line: reason" and exit status 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "book_pdf.h"
#include "doc.h"
#include "levels.h"
#include "media.h"
#include "model.h"
#include "pictures.h"

namespace fs = std::filesystem;
using namespace mmcontent;

namespace {

// The content version: a hash of every table, so any change reloads the
// game content in the service.
std::string Version(const fs::path& tables) {
  uint64_t h = 1469598103934665603ull;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(tables)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    for (unsigned char ch : f.filename().string() + "\n" + ReadFile(f)) h = (h ^ ch) * 1099511628211ull;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

void WriteAtomically(const fs::path& p, const std::string& text) {
  const fs::path part = p.string() + ".part";
  std::ofstream(part, std::ios::binary) << text;
  fs::rename(part, p);
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--curriculum") {
      opt[a] = "1";
    } else if (a.starts_with("--") && i + 1 < argc) {
      opt[a] = argv[++i];
    } else {
      std::cerr << "mmcontent: unexpected argument '" << a << "'\n";
      return 2;
    }
  }
  if (!opt.count("--tables")) {
    std::cerr << "mmcontent: --tables DIR is needed\n";
    return 2;
  }
  const fs::path tables = opt["--tables"];
  try {
    const auto svgs = ReadPictures(tables / "pictures.txt");
    if (opt.count("--svg")) {
      auto it = svgs.find(opt["--svg"]);
      if (it == svgs.end()) throw TableError("pictures.txt: no picture '" + opt["--svg"] + "'");
      std::cout << it->second;
      return 0;
    }
    std::vector<std::string> names;
    for (const auto& [name, svg] : svgs) names.push_back(name);
    const Curriculum c = LoadCurriculum(tables, names);
    GameContent game = BuildGame(c, Version(tables));
    if (opt.count("--curriculum")) {
      std::cout << CurriculumDoc(c, game.game);
      return 0;
    }
    if (!opt.count("--out") || !opt.count("--work") || !opt.count("--speak") || !opt.count("--voice")) {
      std::cerr << "mmcontent: --out, --work, --speak and --voice are needed\n";
      return 2;
    }
    MediaSetup setup{opt["--out"], opt["--work"], opt["--speak"], opt["--voice"], opt.count("--level") ? opt["--level"] : "",
                     opt.count("--jobs") ? std::stoi(opt["--jobs"]) : static_cast<int>(std::thread::hardware_concurrency())};
    // Only the pictures the content names are drawn (and the store's).
    std::map<std::string, std::string> used;
    for (const auto& name : game.pictures) {
      auto it = svgs.find(name);
      if (it == svgs.end()) throw TableError("pictures.txt: the store item picture '" + name + "' has no recipe");
      used[name] = it->second;
    }
    fs::create_directories(setup.out);
    const MediaCount count = MakeMedia(setup, game.voice, used);
    const BookStyle style{opt.count("--font") ? fs::path(opt["--font"]) : fs::path(MM_ANDIKA_FONT)};
    fs::create_directories(setup.out / "books");
    for (const Book& book : c.books) WriteBookPdf(book, svgs, style, setup.out / "books" / (book.name + ".pdf"));
    WriteAtomically(setup.out / "curriculum.md", CurriculumDoc(c, game.game));
    WriteAtomically(setup.out / "game.json", game.game.dump(1) + "\n");
    std::cout << "mmcontent: " << game.game["worlds"].size() << " worlds, " << game.game["stages"].size() << " stages, "
              << game.voice.size() << " sounds, " << used.size() << " pictures (" << count.made << " made, " << count.kept
              << " kept, " << count.removed << " removed)\n";
  } catch (const std::exception& e) {
    std::cerr << "mmcontent: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
