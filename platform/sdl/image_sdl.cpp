// Picture decoding: PNG with libpng (png_decode.h), SVG rasterised by size
// and anything else through SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/image.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/sdl/png_decode.h"
#include "platform/sdl/sdl_thread_state.h"

namespace platform {

namespace {
// Takes ownership of the loaded surface and frees it whether or not the conversion works, so
// callers pass a decoder's result straight in, null included. Converting to RGBA32 gives four
// bytes per pixel in R, G, B, A order.
std::shared_ptr<ImageData> FromSurface(SDL_Surface* loaded, std::string name) {
  if (!loaded) return nullptr;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return nullptr;
  auto img = std::make_shared<ImageData>();
  img->width = s->w;
  img->height = s->h;
  img->name = std::move(name);
  img->rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
  SDL_LockSurface(s);
  // Rows are copied one by one because the surface's pitch may be wider than w * 4, while the
  // image's rows are packed with no gap.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(img->rgba.data() + static_cast<size_t>(y) * s->w * 4, static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                static_cast<size_t>(s->w) * 4);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  if (img->width <= 0 || img->height <= 0) return nullptr;
  return img;
}

// Looks only at the first 512 bytes, and an XML declaration alone is enough to count as SVG.
bool IsSvg(std::string_view bytes) {
  auto head = bytes.substr(0, 512);
  return head.find("<svg") != std::string_view::npos || head.find("<?xml") != std::string_view::npos;
}
}  // namespace

// The PNG signature is tested first, so only other data reaches SDL_image. The stream reads the
// caller's bytes in place, and the 0 given to IMG_Load_RW leaves closing it to this function.
std::shared_ptr<ImageData> DecodeImage(std::string_view bytes, std::string name) {
  if (bytes.empty()) return nullptr;
  if (LooksLikePng(bytes)) return DecodePng(bytes, std::move(name));
  ReleaseSdlThreadStateAtExit();  // decoding runs on worker threads
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IsSvg(bytes) ? IMG_LoadSVG_RW(rw) : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  return FromSurface(s, std::move(name));
}

// maxSide matters only for SVG; other pictures keep their own size. An SVG is loaded twice, first
// to learn its natural proportions and then at the wanted size.
std::shared_ptr<ImageData> LoadImageFile(const std::string& path, int maxSide) {
  ReleaseSdlThreadStateAtExit();
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  if (!IsSvg(bytes) || maxSide <= 0) return DecodeImage(bytes, path);
  // Rasterise the vector picture so its longer side is maxSide pixels.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* probe = IMG_LoadSVG_RW(rw);
  SDL_RWclose(rw);
  if (!probe) return nullptr;
  int w = probe->w, h = probe->h;
  SDL_FreeSurface(probe);
  if (w <= 0 || h <= 0) return nullptr;
  // A 128 x 64 drawing with maxSide 512 gives k = 4 and a 512 x 256 picture. The floor of 1 below
  // keeps a very thin drawing from rounding to a side of zero.
  float k = static_cast<float>(maxSide) / std::max(w, h);
  rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, std::max(1, static_cast<int>(w * k)), std::max(1, static_cast<int>(h * k)));
  SDL_RWclose(rw);
  return FromSurface(s, path);
}

std::shared_ptr<Sprite> MakeSprite(std::shared_ptr<const ImageData> image, Vec2 pivot) {
  if (!image) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->rect = {0, 0, static_cast<float>(image->width), static_cast<float>(image->height)};
  s->pivot = pivot;
  s->name = image->name;
  s->image = std::move(image);
  return s;
}

// The cache key pairs path and maxSide, so one picture asked for at two sizes is two sprites.
// Callers must keep the returned pointer, since the cache holds only a weak one.
std::shared_ptr<Sprite> LoadSpriteResource(std::string_view path, int maxSide) {
  // A picture stays cached while something on screen (or anywhere) holds
  // it, so a screen left behind gives its pictures back; asking again
  // rasterises it again. A missing picture is remembered (one log line).
  struct Entry {
    std::weak_ptr<Sprite> sprite;
    bool missing = false;
  };
  static std::map<std::pair<std::string, int>, Entry> cache;
  auto key = std::make_pair(std::string(path), maxSide);
  Entry& entry = cache[key];
  if (entry.missing) return nullptr;
  if (auto held = entry.sprite.lock()) return held;
  auto file = Resources::Find(path, ResourceKind::Picture);
  std::shared_ptr<Sprite> sprite;
  if (file) sprite = MakeSprite(LoadImageFile(*file, maxSide));
  if (!sprite) {
    Log::Warning("No picture at \"" + std::string(path) + "\"");
    entry.missing = true;
    return nullptr;
  }
  // Replaces the file path that MakeSprite copied from the image with the resource path the caller
  // used.
  sprite->name = std::string(path);
  entry.sprite = sprite;
  return sprite;
}

}  // namespace platform
