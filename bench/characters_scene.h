#pragma once
// The scenes the character benchmarks measure: a sky of three layers whose
// clouds drift, and rigged characters standing idle (they blink).
#include <string>

#include "audio/backgrounds/layered_material.h"
#include "audio/backgrounds/parallax.h"
#include "audio/characters/rigs.h"
#include "platform/camera.h"
#include "platform/image.h"
#include "platform/resources.h"

namespace benchchars {

inline void UseBuiltAssets() {
  platform::Resources::SetRoots({std::string(MM_BINARY_DIR) + "/assets", std::string(MM_SOURCE_DIR) + "/assets"});
}

// A camera, the drifting sky, and `characters` rigs in rows (mascots and beavers).
inline void BuildIdleScene(platform::Scene& scene, int characters, float cloudUnitsPerSecond) {
  using namespace platform;
  Engine& e = *Engine::Current();
  Object* cam = e.CreateObjectIn(scene, "Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>();
  Object* sky = e.CreateObjectIn(scene, "sky");
  sky->SetLocalPosition({0, 0, 10});
  auto* quad = sky->AddComponent<Marblemoor::LayeredQuad>();
  for (const char* layer : {"far", "clouds", "hills"})
    quad->material.layers.push_back({std::string("_") + layer, LoadSpriteResource(std::string("Parallax/Sky/") + layer, 1920)});
  auto* parallax = sky->AddComponent<Marblemoor::Parallax>();
  parallax->layers = {{"_hills"}, {"_clouds", {0, 0}, true, {cloudUnitsPerSecond / 1920, 0}}, {"_far"}};
  const int perRow = characters <= 2 ? characters : 5;
  const float size = characters <= 2 ? 4.f : 2.2f;
  for (int i = 0; i < characters; ++i) {
    const int row = i / perRow, col = i % perRow;
    const float x = (col - (perRow - 1) / 2.f) * (size + 0.6f);
    const float y = -2.2f + row * (size * 0.9f) - (characters > 2 ? 1.0f : 0.f);
    Marblemoor::RigOptions o{{x, y, -0.01f * i}, size, nullptr, "character" + std::to_string(i)};
    if (i % 2 == 0) Marblemoor::BuildTibo(e, o);
    else Marblemoor::BuildBeaver(e, o);
  }
}

}  // namespace benchchars
