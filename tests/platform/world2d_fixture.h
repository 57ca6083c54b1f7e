#pragma once
// An engine with the UI system, the 2-D world layer and a scene holding the
// main camera (size 5: 108 canvas units per world unit, centre 960, 540).
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/touch_area.h"
#include "platform/ui_system.h"
#include "platform/world2d.h"

namespace world2d_test {

class World2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetEcho(false);
    engine.RegisterScene("World", [](platform::Scene& s) {
      platform::Object* cam = platform::Engine::Current()->CreateObjectIn(s, "Main Camera");
      cam->SetTag("MainCamera");
      cam->AddComponent<platform::Camera>();
    });
    engine.LoadSceneNow("World");
    engine.Step(1.0 / 60);
  }
  platform::Object* Make(const std::string& name, platform::Vec3 pos) {
    platform::Object* o = engine.CreateObject(name);
    o->SetPosition(pos);
    return o;
  }
  // Canvas point of a world point.
  platform::Vec2 Screen(platform::Vec3 w) {
    platform::Vec3 s = platform::Camera::main()->WorldToScreen(w);
    return {s.x, s.y};
  }
  void Press(platform::Vec2 p) { ui->input().Push({platform::InputEvent::Kind::PointerDown, p, {}}); }
  void Move(platform::Vec2 p) { ui->input().Push({platform::InputEvent::Kind::PointerMove, p, {}}); }
  void Lift(platform::Vec2 p) { ui->input().Push({platform::InputEvent::Kind::PointerUp, p, {}}); }
  void Frame() { engine.Step(1.0 / 60); }

  platform::Engine engine{platform::EngineOptions{}};
  platform::UISystem* ui = engine.AddSystem(std::make_unique<platform::UISystem>(engine));
  platform::World2D* world = platform::World2D::Install(engine, *ui);
};

}  // namespace world2d_test
