/*
 * Reads tab-separated tables into rows that remember their file name and line, so that a fault
 * found later, while a cell is being interpreted, can still be reported at its place. ReadTable
 * splits with SplitWords, trims the cells and checks their number and that none is empty before
 * handing rows out. Faults are raised through Row::Fail, which throws and ends the read.
 */
#include "tables.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace mmcontent {
namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \r");
  return s.substr(b, e - b + 1);
}

}  // namespace

void Row::Fail(const std::string& reason) const {
  throw TableError(file + ":" + std::to_string(line) + ": " + reason);
}

// The whole cell must be a decimal integer: from_chars takes no leading space or '+', reports
// overflow through ec, and stops early on '12a', which the end check catches.
int Row::Int(size_t i, int low, int high, const char* what) const {
  const std::string& text = cells.at(i);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    Fail(std::string(what) + " must be a number from " + std::to_string(low) + " to " + std::to_string(high) +
         ", not '" + text + "'");
  }
  return value;
}

std::vector<Row> ReadTable(const std::filesystem::path& path, size_t columns) {
  std::ifstream in(path);
  const std::string name = path.filename().string();
  if (!in) throw TableError(name + ": cannot be read");
  std::vector<Row> rows;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    Row row{name, line, {}};
    // Empty cells are kept by the split, so 'a', tab, tab, 'b' counts as three cells and the gap
    // is reported as cell 2 instead of shifting the columns.
    for (auto& cell : SplitWords(text, '\t')) row.cells.push_back(Trim(cell));
    if (row.cells.size() != columns) {
      row.Fail("expected " + std::to_string(columns) + " tab-separated cells, found " +
               std::to_string(row.cells.size()));
    }
    for (size_t i = 0; i < row.cells.size(); ++i) {
      if (row.cells[i].empty()) row.Fail("cell " + std::to_string(i + 1) + " is empty");
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A space separator collapses runs and ignores leading and trailing ones; with another separator,
// each one ends a cell, even an empty one. An empty text therefore gives no words for ' ' but one
// empty cell for a tab.
std::vector<std::string> SplitWords(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == sep) {
      if (sep != ' ' || !cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (sep != ' ' || !cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace mmcontent
