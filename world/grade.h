#pragma once
// The order of school grade labels: "PreK/JK", then "K/SK", then the
// numbered grades by number.
#include <string_view>

namespace Marblemoor {

class Grade {
 public:
  // 0 for equal labels, -1 when grade1 comes first, 1 when grade2 does.
  // A label that is not a whole number counts as grade 1; of two different
  // labels with the same number the first counts as the later one.
  static int Compare(std::string_view grade1, std::string_view grade2);

  static constexpr std::string_view kPreK = "PreK/JK";
  static constexpr std::string_view kKindergarten = "K/SK";
};

}  // namespace Marblemoor
