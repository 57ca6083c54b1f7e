#pragma once
// PNG decoding with libpng's simplified reader: safe on any thread, and its
// errors and warnings come back as text (logged here), never on stderr.
#include <memory>
#include <string>
#include <string_view>

#include "platform/image.h"

namespace platform {

bool LooksLikePng(std::string_view bytes);
// RGBA pixels, or null (with one log line) when the data does not decode or
// the picture is larger than kMaxPicturePixels.
std::shared_ptr<ImageData> DecodePng(std::string_view bytes, std::string name);

// 8192 x 8192: a bigger picture is not something this game draws.
constexpr size_t kMaxPicturePixels = size_t{8192} * 8192;

}  // namespace platform
