// Measures laid-out text with SDL_ttf at a reference size and scales it.
#include <SDL_ttf.h>

#include <map>
#include <memory>

#include "platform/resources.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/text_layout.h"

namespace platform::sdl {

namespace {
constexpr int kReferencePx = 100;

// Fonts opened for measuring; closed when the measurer is replaced (before
// the font library shuts down).
struct FontSet {
  std::map<std::string, TTF_Font*> fonts;
  ~FontSet() {
    for (auto& [k, f] : fonts)
      if (f) TTF_CloseFont(f);
  }
};
}  // namespace

void InstallTextMeasure() {
  auto set = std::make_shared<FontSet>();
  TextLayout::SetMeasurer([set](const std::string& font, const std::string& text, float size) -> Vec2 {
    auto& fonts = set->fonts;
    const std::string path = font.empty() ? "Fonts/Andika/AndikaNewBasicRegular" : font;
    auto it = fonts.find(path);
    if (it == fonts.end()) {
      auto file = Resources::Find(path, ResourceKind::Font);
      it = fonts.emplace(path, file ? TTF_OpenFont(file->c_str(), kReferencePx) : nullptr).first;
    }
    int w = 0, h = 0;
    if (!it->second || TTF_SizeUTF8(it->second, text.c_str(), &w, &h) != 0) return TextLayout::Estimate(text, size);
    float k = size / kReferencePx;
    return {w * k, h * k};
  });
}

}  // namespace platform::sdl
