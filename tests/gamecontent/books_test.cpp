// The generated picture books: each opens, has the pages of its text, every
// page renders, and the text read back from the PDF is the text it was made
// from. (Readability by world is the content check's, in content_check_test.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "built_content.h"
#include "platform/pdf_document.h"

namespace {

namespace fs = std::filesystem;
using gamecontent::kContent;
using gamecontent::ReadAll;

// Runs of white space (line breaks from wrapping included) read as one space.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    if (space) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Share of pixels that are not the paper's colour.
double InkShare(const platform::ImageData& image) {
  size_t ink = 0;
  for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    const auto* p = &image.rgba[i];
    if (std::abs(p[0] - 255) + std::abs(p[1] - 250) + std::abs(p[2] - 237) > 60) ++ink;
  }
  return double(ink) / (image.rgba.size() / 4);
}

TEST(GeneratedBooks, OpenRenderAndReadBackAsWritten) {
  const nlohmann::json game = nlohmann::json::parse(ReadAll(kContent / "game.json"));
  const nlohmann::json& books = game.at("bookTexts");
  ASSERT_EQ(books.size(), 25u);
  for (const auto& book : books) {
    const std::string name = book.at("name");
    SCOPED_TRACE(name);
    EXPECT_EQ(name, "world" + std::string(book.at("worldId").get<int>() < 10 ? "0" : "") +
                        std::to_string(book.at("worldId").get<int>()));
    platform::PdfError error = platform::PdfError::None;
    auto doc = platform::PdfDocument::Open(ReadAll(kContent / "books" / (name + ".pdf")), "", {}, &error);
    ASSERT_TRUE(doc) << platform::PdfErrorMessage(error);
    const auto& pages = book.at("pages");
    ASSERT_EQ(doc->pageCount(), static_cast<int>(pages.size()));
    EXPECT_GE(pages.size(), 8u);
    EXPECT_LE(pages.size(), 12u);
    for (int p = 0; p < doc->pageCount(); ++p) {
      EXPECT_EQ(Squeezed(doc->PageText(p)), pages[p].at("text").get<std::string>()) << "page " << p + 1;
      auto image = doc->Render(p, 480, 300);
      ASSERT_TRUE(image) << "page " << p + 1;
      EXPECT_EQ(image->width, 480);
      // A picture and a line of text: some ink, mostly paper.
      const double ink = InkShare(*image);
      EXPECT_GT(ink, 0.03) << "page " << p + 1;
      EXPECT_LT(ink, 0.6) << "page " << p + 1;
    }
  }
}

// Every store book points at a generated book of its world.
TEST(GeneratedBooks, StoreBooksNameTheirWorldsBook) {
  const nlohmann::json game = nlohmann::json::parse(ReadAll(kContent / "game.json"));
  int books = 0;
  for (const auto& item : game.at("storeItems")) {
    if (item.at("effectType") != "Book") continue;
    ++books;
    const int world = item.at("effectQuantity");
    const std::string file = item.at("imgSrc");
    EXPECT_EQ(file, "world" + std::string(world < 10 ? "0" : "") + std::to_string(world));
    EXPECT_TRUE(fs::is_regular_file(kContent / "books" / (file + ".pdf"))) << file;
  }
  EXPECT_EQ(books, 25);
}

}  // namespace
