/*
 * Ranks two labels by testing equal text first, then the two named labels, and comparing the rest
 * as numbers.
 */
#include "world/grade.h"

#include <charconv>
#include <cstdint>

namespace Marblemoor {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A whole number with optional surrounding spaces and sign; 1 otherwise.
int64_t GradeNumber(std::string_view label) {
  while (!label.empty() && IsSpace(label.front())) label.remove_prefix(1);
  while (!label.empty() && IsSpace(label.back())) label.remove_suffix(1);
  // from_chars accepts a minus but no plus, so the plus is cut here; "+-3" keeps its plus and so
  // reads as 1.
  if (label.size() > 1 && label.front() == '+' && label[1] != '-') label.remove_prefix(1);
  int32_t number = 0;
  const char* end = label.data() + label.size();
  auto [ptr, error] = std::from_chars(label.data(), end, number);
  // The whole text must be used up: "3rd" stops at "r" and gives 1, not 3.
  if (label.empty() || error != std::errc{} || ptr != end) return 1;
  return number;
}

}  // namespace

int Grade::Compare(std::string_view grade1, std::string_view grade2) {
  if (grade1 == grade2) return 0;
  if (grade1 == kPreK) return -1;
  if (grade2 == kPreK) return 1;
  if (grade1 == kKindergarten) return -1;
  if (grade2 == kKindergarten) return 1;
  return GradeNumber(grade1) < GradeNumber(grade2) ? -1 : 1;
}

}  // namespace Marblemoor
