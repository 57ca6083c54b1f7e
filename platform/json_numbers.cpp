/*
 * Reads whole numbers from JSON values without rounding or wrapping; whatever does not fit gives
 * nullopt. The 32-bit reader narrows the result of the 64-bit one, so both accept the same kinds
 * of value.
 */
#include "platform/json_numbers.h"

#include <cmath>
#include <limits>

namespace platform {

std::optional<int64_t> JsonWholeNumber(const nlohmann::json& value) {
  // Must come before the is_number_integer test, which is also true for unsigned values:
  // 9223372036854775808 would otherwise wrap to a negative number.
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // 2^63 is the first double past the range; -2^63 is inside it.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::isfinite(number) && std::trunc(number) == number && number >= -kLimit && number < kLimit) {
      return static_cast<int64_t>(number);
    }
  }
  return std::nullopt;
}

std::optional<int32_t> JsonInt32(const nlohmann::json& value) {
  const std::optional<int64_t> number = JsonWholeNumber(value);
  // 2147483647 passes, 2147483648 gives nullopt.
  if (!number || *number < std::numeric_limits<int32_t>::min() || *number > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(*number);
}

}  // namespace platform
