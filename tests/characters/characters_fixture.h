#pragma once
// A headless engine with the UI system, the 2-D world layer, recorded
// sound, and a scene holding the main camera (size 5). Frames are 1/60 s of
// virtual time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/headless/audio_headless.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/ui_system.h"
#include "platform/world2d.h"

namespace chartest {

// How many recent warning or error lines contain the fragment.
inline int Problems(const std::string& fragment) {
  int n = 0;
  for (const auto& e : platform::Log::Recent())
    if (e.kind != platform::LogKind::Log && e.text.find(fragment) != std::string::npos) ++n;
  return n;
}

inline std::shared_ptr<platform::AudioClip> SilentClip(const std::string& name, float seconds) {
  auto c = std::make_shared<platform::AudioClip>();
  c->name = name;
  c->sampleRate = 1000;
  c->channels = 1;
  c->samples.assign(static_cast<size_t>(seconds * 1000), 0);
  return c;
}

class CharactersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    platform::Log::ClearRecent();
    platform::Random::Seed(19);
    platform::Resources::SetRoots({std::string(MM_BINARY_DIR) + "/assets", std::string(MM_SOURCE_DIR) + "/assets"});
    auto out = std::make_unique<platform::HeadlessAudio>();
    audio = out.get();
    platform::AudioSystem::Install(engine, std::move(out));
    engine.RegisterScene("World", [](platform::Scene& s) {
      platform::Object* cam = platform::Engine::Current()->CreateObjectIn(s, "Main Camera");
      cam->SetTag("MainCamera");
      cam->AddComponent<platform::Camera>();
    });
    engine.LoadSceneNow("World");
    Frame();
  }
  void TearDown() override {
    platform::Resources::SetRoots({});
    platform::Log::SetEcho(true);
  }
  void Frame() { engine.Step(1.0 / 60); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames of 1/60 s until at least `seconds` more have passed.
  void Run(double seconds) {
    const double end = engine.time() + seconds - 1e-9;
    while (engine.time() < end) Frame();
  }

  platform::Engine engine{platform::EngineOptions{}};
  platform::UISystem* ui = engine.AddSystem(std::make_unique<platform::UISystem>(engine));
  platform::World2D* world = platform::World2D::Install(engine, *ui);
  platform::HeadlessAudio* audio = nullptr;
};

}  // namespace chartest
