/*
 * Recognises PNG data by its eight-byte signature and decodes it to packed RGBA in two libpng
 * steps: the header first, then the pixels. Failures leave through one lambda that logs the
 * reason, frees libpng's state and returns null.
 */
#include "platform/sdl/png_decode.h"

#include <png.h>

#include <cstring>

#include "platform/log.h"

namespace platform {

bool LooksLikePng(std::string_view bytes) {
  return bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

std::shared_ptr<ImageData> DecodePng(std::string_view bytes, std::string name) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  const auto refuse = [&](const char* what) -> std::shared_ptr<ImageData> {
    Log::Warning("The picture \"" + name + "\" does not decode: " + (what && *what ? what : "not a PNG"));
    png_image_free(&image);
    return nullptr;
  };
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return refuse(image.message);
  // The size comes from the header, so it is checked before memory is reserved for it. The limit
  // is on the product: 16384 x 4096 just passes, and at four bytes a pixel takes 256 MiB.
  if (image.width == 0 || image.height == 0 || static_cast<size_t>(image.width) * image.height > kMaxPicturePixels)
    return refuse("it is larger than this game draws");
  image.format = PNG_FORMAT_RGBA;
  auto img = std::make_shared<ImageData>();
  img->width = static_cast<int>(image.width);
  img->height = static_cast<int>(image.height);
  img->name = name;
  img->rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, img->rgba.data(), 0, nullptr)) return refuse(image.message);
  // A warning (a damaged colour profile, say) still gives the picture.
  if (image.warning_or_error & PNG_IMAGE_WARNING)
    Log::Info("The picture \"" + name + "\" decoded with a warning: " + image.message);
  png_image_free(&image);
  return img;
}

}  // namespace platform
