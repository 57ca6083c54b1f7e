#pragma once
// Boots the game: settings, resources, scenes, the base scene "UI".
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/crash.h"
#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/key_store.h"
#include "platform/ui_system.h"

namespace Marblemoor {

struct GameSettings {
  std::string dataDir;                    // empty: the platform's data folder
  std::optional<std::string> configFile;  // replaces the document of this build type
  std::optional<std::string> api;         // replaces the key "api"
  bool headless = false;
  bool memoryPrefs = false;
  uint64_t seed = 0;
  std::shared_ptr<platform::CrashReporter> crashReporter;  // tests; default: the hosted client
  std::shared_ptr<platform::KeyStore> keyStore;            // tests; default: the desktop key store
};

class Game {
 public:
  explicit Game(GameSettings settings);
  ~Game();
  // Registers every scene and loads the base scene. False when the
  // configuration could not be read (logged).
  bool Boot();
  platform::Engine& engine() { return *engine_; }
  platform::UISystem& ui() { return *ui_; }
  void SetPresenter(platform::Presenter* p) { ui_->SetPresenter(p); }
  const GameSettings& settings() const { return settings_; }

 private:
  GameSettings settings_;
  std::unique_ptr<platform::Engine> engine_;
  platform::UISystem* ui_ = nullptr;
};

// Resource folders and font aliases (generated assets, then the sources).
void SetUpResources();

}  // namespace Marblemoor
