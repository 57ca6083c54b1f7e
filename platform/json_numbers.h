#pragma once
// Whole numbers read from JSON the way every decoder here reads them: 3 and
// 3.0 count, 3.5, NaN, texts and values outside the type's range do not.
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace platform {

std::optional<int64_t> JsonWholeNumber(const nlohmann::json& value);
std::optional<int32_t> JsonInt32(const nlohmann::json& value);

}  // namespace platform
