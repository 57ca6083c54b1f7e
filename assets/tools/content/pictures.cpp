/*
 * Turns a text recipe of shapes into one SVG document per named picture. ReadPictures takes the
 * file line by line: a 'picture' line stores the picture collected so far and starts the next, and
 * other rows go through Shape, whose SVG text is kept until that picture is closed. Shape checks
 * the number of cells first and then converts numbers and colours, so a bad row stops the whole
 * read with a TableError naming its file and line.
 */
#include "pictures.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "tables.h"

namespace mmcontent {
namespace {

const std::map<std::string, std::string> kPalette{
    {"red", "#e8413c"},    {"orange", "#f58a1f"}, {"yellow", "#ffd23f"}, {"green", "#4cb944"},
    {"dkgreen", "#2e8b3a"}, {"blue", "#3a8fe8"},  {"sky", "#9fd8f5"},    {"navy", "#2b4c9b"},
    {"purple", "#9b5de5"}, {"pink", "#f79ac0"},   {"brown", "#a0652d"},  {"tan", "#e0b07a"},
    {"skin", "#f6c9a0"},   {"grey", "#9aa3ad"},   {"ltgrey", "#d9dee3"}, {"white", "#ffffff"},
    {"black", "#2a2a2a"},  {"cream", "#fff3d6"},  {"gold", "#f2b705"},   {"water", "#5ec4f0"},
    {"sand", "#f2d58c"},   {"silver", "#c7ced6"}, {"teal", "#2bb3a3"},   {"peach", "#ffb38a"},
};

// Seven characters starting with '#' are passed through without a palette lookup. For an unknown
// name Fail throws, so the iterator is not dereferenced at the end of the map.
std::string Colour(const Row& row, const std::string& name) {
  if (name.size() == 7 && name[0] == '#') return name;
  auto it = kPalette.find(name);
  if (it == kPalette.end()) row.Fail("unknown colour '" + name + "'");
  return it->second;
}

// The outline: the fill at 55 % brightness.
std::string Darker(const std::string& hex) {
  // Expects '#rrggbb' and skips the '#'. Integer division rounds down: #e8413c is 232, 65, 60,
  // which becomes 127, 35, 33 and so #7f2321.
  unsigned r = 0, g = 0, b = 0;
  std::sscanf(hex.c_str() + 1, "%02x%02x%02x", &r, &g, &b);
  char out[24];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", r * 55 / 100, g * 55 / 100, b * 55 / 100);
  return out;
}

// The whole cell must be a number: strtod stops at the first character it can't use, so '12px'
// leaves 'px' behind and fails, and an empty text fails because nothing was consumed.
double Num(const Row& row, const std::string& text) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end) row.Fail("'" + text + "' is not a number");
  return v;
}

// Num is called only for its check; the authored text itself goes into the result. The split is at
// the first comma, so '1,2,3' fails because '2,3' is not a number.
std::string Points(const Row& row, size_t from) {
  std::string out;
  for (size_t i = from; i < row.cells.size(); ++i) {
    const auto comma = row.cells[i].find(',');
    if (comma == std::string::npos) row.Fail("points are written X,Y, not '" + row.cells[i] + "'");
    Num(row, row.cells[i].substr(0, comma));
    Num(row, row.cells[i].substr(comma + 1));
    out += (out.empty() ? "" : " ") + row.cells[i];
  }
  return out;
}

std::string Style(const std::string& fill) {
  return "fill=\"" + fill + "\" stroke=\"" + Darker(fill) + "\" stroke-width=\"3\" stroke-linejoin=\"round\"";
}

// Both limits count the shape word itself, which is why the message subtracts one: a circle needs
// 5 cells and is reported as taking 4 values.
void Need(const Row& row, size_t low, size_t high) {
  if (row.cells.size() < low || row.cells.size() > high) row.Fail("'" + row[0] + "' takes " + std::to_string(low - 1) +
                                                                   (high > low ? " or more" : "") + " values");
}

std::string Shape(const Row& row) {
  const std::string& op = row[0];
  std::ostringstream s;
  // Numbers are parsed and printed again, so they come out with the stream's default six
  // significant digits.
  auto n = [&](size_t i) { return Num(row, row[i]); };
  if (op == "circle") {
    Need(row, 5, 5);
    s << "<circle cx=\"" << n(1) << "\" cy=\"" << n(2) << "\" r=\"" << n(3) << "\" " << Style(Colour(row, row[4])) << "/>";
  } else if (op == "ellipse") {
    Need(row, 6, 7);
    s << "<ellipse cx=\"" << n(1) << "\" cy=\"" << n(2) << "\" rx=\"" << n(3) << "\" ry=\"" << n(4) << "\" "
      << Style(Colour(row, row[5]));
    // SVG rotates about the origin unless given a centre; passing CX and CY makes the ellipse turn
    // in place.
    if (row.cells.size() == 7) s << " transform=\"rotate(" << n(6) << " " << n(1) << " " << n(2) << ")\"";
    s << "/>";
  } else if (op == "rect") {
    Need(row, 6, 7);
    s << "<rect x=\"" << n(1) << "\" y=\"" << n(2) << "\" width=\"" << n(3) << "\" height=\"" << n(4) << "\" rx=\""
      << (row.cells.size() == 7 ? n(6) : 0) << "\" " << Style(Colour(row, row[5])) << "/>";
  } else if (op == "poly") {
    // Five cells are the shape word, the colour and three points, the fewest that enclose an area.
    Need(row, 5, 200);
    s << "<polygon points=\"" << Points(row, 2) << "\" " << Style(Colour(row, row[1])) << "/>";
  } else if (op == "path") {
    Need(row, 3, 400);
    std::string d;
    // The row was split at spaces, so the path data is put back together with single spaces. Its
    // content is not checked here.
    for (size_t i = 2; i < row.cells.size(); ++i) d += (d.empty() ? "" : " ") + row.cells[i];
    s << "<path d=\"" << d << "\" " << Style(Colour(row, row[1])) << "/>";
  } else if (op == "line") {
    Need(row, 5, 200);
    s << "<polyline points=\"" << Points(row, 3) << "\" fill=\"none\" stroke=\"" << Colour(row, row[1])
      << "\" stroke-width=\"" << n(2) << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
  } else if (op == "eyes") {
    Need(row, 5, 5);
    // GAP runs from centre to centre: CX 64 and GAP 20 put the eyes at 54 and 74. Pupil and
    // highlight are offset by fractions of R in the same direction for both eyes, so they look the
    // same way at any size.
    const double cx = n(1), cy = n(2), gap = n(3), r = n(4);
    for (double x : {cx - gap / 2, cx + gap / 2}) {
      s << "<circle cx=\"" << x << "\" cy=\"" << cy << "\" r=\"" << r << "\" fill=\"#ffffff\" stroke=\"#2a2a2a\" stroke-width=\"2\"/>"
        << "<circle cx=\"" << x + r * 0.15 << "\" cy=\"" << cy + r * 0.1 << "\" r=\"" << r * 0.55 << "\" fill=\"#2a2a2a\"/>"
        << "<circle cx=\"" << x + r * 0.35 << "\" cy=\"" << cy - r * 0.2 << "\" r=\"" << r * 0.2 << "\" fill=\"#ffffff\"/>";
    }
  } else if (op == "smile") {
    Need(row, 4, 4);
    const double cx = n(1), cy = n(2), w = n(3);
    // SVG's y axis points down, so adding to CY bends the mouth into a smile. A quadratic curve
    // reaches only halfway to its control point: for WIDTH 40 that point lies 18 below CY and the
    // curve dips 9.
    s << "<path d=\"M" << cx - w / 2 << " " << cy << " Q" << cx << " " << cy + w * 0.45 << " " << cx + w / 2 << " " << cy
      << "\" fill=\"none\" stroke=\"#2a2a2a\" stroke-width=\"3\" stroke-linecap=\"round\"/>";
  } else {
    row.Fail("unknown shape '" + op + "'");
  }
  return s.str();
}

}  // namespace

std::map<std::string, std::string> ReadPictures(const std::filesystem::path& file) {
  std::ifstream in(file);
  const std::string name = file.filename().string();
  if (!in) throw TableError(name + ": cannot be read");
  std::map<std::string, std::string> out;
  std::string current, text;
  std::vector<std::string> shapes;
  int line = 0;
  // Stores the collected picture under its name; does nothing before the first 'picture' line. The
  // row passed in only supplies the line number for the message, so a picture without shapes is
  // reported where its end was noticed.
  auto finish = [&](const Row& at) {
    if (current.empty()) return;
    if (shapes.empty()) at.Fail("the picture '" + current + "' has no shapes");
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 128 128\">\n";
    for (auto& s : shapes) svg += "  " + s + "\n";
    out[current] = svg + "</svg>\n";
    shapes.clear();
  };
  while (std::getline(in, text)) {
    ++line;
    // SplitWords drops only runs of spaces here, so tabs would stay inside words and the '\r' of a
    // CRLF file would stick to the last one.
    for (char& ch : text) if (ch == '\t' || ch == '\r') ch = ' ';
    Row row{name, line, SplitWords(text)};
    // Splitting at spaces yields no empty words, so the first word has a first character. Only a
    // '#' there makes a comment; a later one can be a colour.
    if (row.cells.empty() || row.cells[0][0] == '#') continue;
    if (row[0] == "picture") {
      if (row.cells.size() != 2) row.Fail("write 'picture NAME'");
      // The finished picture must be stored before the name changes and before the duplicate
      // check, or the same name twice in a row would go unnoticed.
      finish(row);
      current = row[1];
      if (out.count(current)) row.Fail("the picture '" + current + "' appears twice");
      continue;
    }
    if (current.empty()) row.Fail("a shape before the first 'picture NAME'");
    shapes.push_back(Shape(row));
  }
  // No further 'picture' line closes the last picture, so it is stored here.
  finish(Row{name, line, {}});
  return out;
}

}  // namespace mmcontent
