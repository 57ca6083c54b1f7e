#include "book_pdf.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <librsvg/rsvg.h>

#include <map>
#include <memory>
#include <vector>

#include "tables.h"

namespace mmcontent {
namespace {

// Points; 16:10, close to the viewer's shape on a landscape screen.
constexpr double kWidth = 960, kHeight = 600;
constexpr double kMargin = 48;
constexpr double kPicture = 330;     // the picture's square side
constexpr double kFontSize = 54;
constexpr double kLineGap = 1.25;

struct FontFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  cairo_font_face_t* cairo = nullptr;
  explicit FontFace(const std::filesystem::path& file) {
    if (FT_Init_FreeType(&library) || FT_New_Face(library, file.c_str(), 0, &face)) {
      throw TableError("books: cannot read the font " + file.string());
    }
    cairo = cairo_ft_font_face_create_for_ft_face(face, 0);
  }
  ~FontFace() {
    if (cairo) cairo_font_face_destroy(cairo);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// Greedy lines no wider than `width`.
std::vector<std::string> WrapWords(cairo_t* cr, const std::string& text, double width) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& word : SplitWords(text)) {
    const std::string tried = line.empty() ? word : line + " " + word;
    cairo_text_extents_t ext;
    cairo_text_extents(cr, tried.c_str(), &ext);
    if (!line.empty() && ext.x_advance > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = tried;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// One line when the page's text fits; otherwise each sentence starts a
// line of its own, so no sentence is split across the break needlessly.
std::vector<std::string> Wrap(cairo_t* cr, const std::string& text, double width) {
  std::vector<std::string> lines = WrapWords(cr, text, width);
  if (lines.size() <= 1) return lines;
  lines.clear();
  std::string sentence;
  for (size_t i = 0; i < text.size(); ++i) {
    sentence += text[i];
    const bool end = text[i] == '.' || text[i] == '!' || text[i] == '?';
    if (end || i + 1 == text.size()) {
      for (std::string& l : WrapWords(cr, sentence, width)) lines.push_back(std::move(l));
      sentence.clear();
    }
  }
  return lines;
}

void DrawPicture(cairo_t* cr, const std::string& name, const std::string& svg) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!handle) {
    const std::string why = error ? error->message : "unknown";
    if (error) g_error_free(error);
    throw TableError("books: the picture '" + name + "' does not draw: " + why);
  }
  const RsvgRectangle box{(kWidth - kPicture) / 2, kMargin, kPicture, kPicture};
  const bool drawn = rsvg_handle_render_document(handle, cr, &box, &error);
  g_object_unref(handle);
  if (!drawn) {
    const std::string why = error ? error->message : "unknown";
    if (error) g_error_free(error);
    throw TableError("books: the picture '" + name + "' does not draw: " + why);
  }
}

}  // namespace

void WriteBookPdf(const Book& book, const std::map<std::string, std::string>& svgs, const BookStyle& style,
                  const std::filesystem::path& file) {
  // One face for the run: cairo keeps its fonts by FreeType face, and a
  // face freed and made again at the same address would meet the old
  // one's cached metrics.
  static std::map<std::filesystem::path, std::unique_ptr<FontFace>> faces;
  auto& slot = faces[style.font];
  if (!slot) slot = std::make_unique<FontFace>(style.font);
  FontFace& font = *slot;
  const std::filesystem::path part = file.string() + ".part";
  cairo_surface_t* surface = cairo_pdf_surface_create(part.c_str(), kWidth, kHeight);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, ("Book of World " + std::to_string(book.world)).c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Marblemoor");
  // A fixed date keeps the file the same from build to build.
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2026-01-01T00:00:00Z");
  cairo_t* cr = cairo_create(surface);
  for (const BookPage& page : book.pages) {
    // Cream paper with a soft sunny frame.
    cairo_set_source_rgb(cr, 1.0, 0.98, 0.93);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1.0, 0.80, 0.27);
    cairo_set_line_width(cr, 10);
    cairo_rectangle(cr, 14, 14, kWidth - 28, kHeight - 28);
    cairo_stroke(cr);

    auto svg = svgs.find(page.picture);
    if (svg == svgs.end()) throw TableError("books: no picture '" + page.picture + "'");
    cairo_save(cr);
    DrawPicture(cr, page.picture, svg->second);
    cairo_restore(cr);

    // The font is set after the picture: librsvg leaves its own font state.
    cairo_set_font_face(cr, font.cairo);
    cairo_set_font_size(cr, kFontSize);
    // Unhinted outlines and metrics: glyphs sit where the font's own widths
    // say, so a reader that extracts the text sees the words as written.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.3);
    const std::vector<std::string> lines = Wrap(cr, page.text, kWidth - 2 * kMargin);
    const double lineHeight = kFontSize * kLineGap;
    const double top = kMargin + kPicture + 30;
    const double room = kHeight - kMargin - top;
    double y = top + (room - lineHeight * lines.size()) / 2 + kFontSize;
    for (const std::string& line : lines) {
      cairo_text_extents_t ext;
      cairo_text_extents(cr, line.c_str(), &ext);
      cairo_move_to(cr, (kWidth - ext.x_advance) / 2, y);
      cairo_show_text(cr, line.c_str());
      y += lineHeight;
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw TableError("books: cannot write " + file.string() + ": " + cairo_status_to_string(status));
  }
  // An unchanged book keeps its file (and its time), like the other media.
  if (ReadFile(part) == ReadFile(file)) {
    std::filesystem::remove(part);
    return;
  }
  std::filesystem::rename(part, file);
}

}  // namespace mmcontent
