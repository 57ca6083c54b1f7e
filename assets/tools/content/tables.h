#pragma once
// Reading the authored content tables: tab-separated rows, '#' starts a
// comment line, blank lines are skipped. Every fault names file and line.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace mmcontent {

struct TableError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Row {
  std::string file;  // file name as shown in messages
  int line = 0;
  std::vector<std::string> cells;
  const std::string& operator[](size_t i) const { return cells.at(i); }
  [[noreturn]] void Fail(const std::string& reason) const;
  int Int(size_t i, int low, int high, const char* what) const;
};

// Reads a table whose rows have exactly `columns` cells (cells are trimmed;
// empty cells are faults).
std::vector<Row> ReadTable(const std::filesystem::path& path, size_t columns);

std::vector<std::string> SplitWords(const std::string& text, char sep = ' ');

// The whole file, empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace mmcontent
