#pragma once
// Writes a picture book as a PDF (cairo's PDF surface): one landscape page
// a book page, the picture above, the text below in large Andika.
#include <filesystem>
#include <map>
#include <string>

#include "model.h"

namespace mmcontent {

struct BookStyle {
  std::filesystem::path font;  // Andika's TrueType file
};

// svgs: picture name -> SVG document. Throws TableError when a picture
// does not draw or the file cannot be written.
void WriteBookPdf(const Book& book, const std::map<std::string, std::string>& svgs, const BookStyle& style,
                  const std::filesystem::path& file);

}  // namespace mmcontent
