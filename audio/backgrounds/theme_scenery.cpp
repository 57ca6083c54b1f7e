#include "audio/backgrounds/theme_scenery.h"

#include "platform/image.h"

namespace Marblemoor {

using namespace platform;

namespace {
// The picture side the layers are drawn at: a mini-game's backdrop is never
// sharper than the screen it stands behind needs.
constexpr int kBackdropSide = 1280;
}  // namespace

std::string SceneryLayerPath(const std::string& theme, const std::string& layer) {
  return "ThemeArt/Scenery/" + theme + "/" + layer;
}

void SceneryLayers::Awake() {
  LayeredSurface* surface = nullptr;
  for (auto& c : object().components())
    if ((surface = dynamic_cast<LayeredSurface*>(c.get()))) break;
  if (!surface) return;
  for (auto& [name, path] : layers) {
    if (TextureLayer* l = surface->material.Layer(name)) {
      l->sprite = LoadSpriteResource(path, maxSide);
    } else {
      surface->material.layers.push_back({name, LoadSpriteResource(path, maxSide)});
    }
  }
}

ThemeBackdrop BuildThemeBackdrop(Scene& scene, const std::string& theme) {
  Engine& e = *Engine::Current();
  ThemeBackdrop out;
  Object* bg = e.CreateObjectIn(scene, "background");
  bg->SetPosition({0, 0, 50});
  out.quad = bg->AddComponent<LayeredQuad>();
  out.quad->size = {1920.f / 108, 1080.f / 108};
  // The far sky, the hills and the corner props never move apart here, so
  // the theme art draws them as one picture (one full-screen blend a frame,
  // not three); the clouds drift over it (they stay in the sky, clear of the
  // hills and props).
  out.quad->material.layers = {
      {kFarLayer, LoadSpriteResource("ThemeArt/Backgrounds/" + theme, kBackdropSide)},
      {kDriftLayer, LoadSpriteResource(SceneryLayerPath(theme, "drift"), kBackdropSide)}};
  out.parallax = bg->AddComponent<Parallax>();
  out.parallax->rend = MakeRef(static_cast<Component*>(out.quad));
  out.parallax->parallaxDamp = 0.1f;
  out.parallax->layers = {{kDriftLayer, {0, 0}, true, {kBackdropDrift / 1920, 0}}, {kFarLayer}};
  out.drift = bg->AddComponent<QuietDrift>();
  out.drift->onlyWhileWorldMoves = true;
  return out;
}

void SetFarPicture(LayeredQuad* quad, std::shared_ptr<const Sprite> picture) {
  if (!quad || !picture) return;
  if (TextureLayer* l = quad->material.Layer(kFarLayer)) l->sprite = std::move(picture);
}

}  // namespace Marblemoor
