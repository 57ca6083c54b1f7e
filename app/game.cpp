/*
 * Puts the engine, its systems and the game's scenes together and starts the base scene. The
 * constructor creates the engine with its HTTP, UI, 2D world and audio parts, while Boot finds the
 * resources, gathers the configuration and the base scene's extras, registers the scenes and loads
 * "UI". Boot therefore has to run before frames are stepped. The engine owns the UI system, and
 * Game keeps only a plain pointer to it.
 */
#include "app/game.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "accounts/accounts_base_scene.h"
#include "accounts/home/home_screens.h"
#include "accounts/signin/code_screens.h"
#include "audio/audio_base_scene.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/headless/audio_headless.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/world2d.h"
#include "platform/sdl/audio_sdl.h"
#include "content/content_base_scene.h"
#include "content/theme_art_setup.h"
#include "game/game_utils.h"
#include "games/register_games.h"
#include "rewards/books/book_viewer.h"
#include "rewards/completion/end_screen.h"
#include "rewards/top_bar.h"
#include "rewards/links/load_document.h"
#include "rewards/links/screenshot.h"
#include "rewards/store/store_scene.h"
#include "world/stage_select/stage_select_screen.h"
#include "world/world_select/world_select.h"
#include "shell/base_scene.h"
#include "shell/reachability_setup.h"
#include "shell/shell_hooks.h"
#include "shell/ui_controller.h"
#include "service/health_check_api.h"
#include "service/log_api.h"
#include "service/service_base_scene.h"
#include "audio/backgrounds/reginald.h"
#include "audio/characters/character_voice.h"

namespace Marblemoor {

using namespace platform;

namespace {
// An empty file gives an empty string; only a file that cannot be opened gives nullopt.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string ConfigDocument(const char* name) {
  std::string path = std::string(MM_SOURCE_DIR) + "/app/config/" + name;
  auto text = ReadFile(path);
  // A missing built-in document is logged and read as empty text, and does not make Boot return
  // false. Only an unreadable settings_.configFile does that.
  if (!text) Log::Error("Configuration document missing: " + path);
  return text.value_or("");
}
}  // namespace

void SetUpResources() {
  std::vector<std::string> roots;
  // A variable that is set but empty is skipped, so no empty path becomes a root.
  if (const char* extra = std::getenv("MM_ASSETS"); extra && *extra) roots.push_back(extra);
  roots.push_back(std::string(MM_BINARY_DIR) + "/assets");
  roots.push_back(std::string(MM_SOURCE_DIR) + "/assets");
  Resources::SetRoots(roots);
  const std::string andika = "/usr/share/fonts/truetype/andika/";
  Resources::Alias("Fonts/Andika/AndikaNewBasicRegular", andika + "Andika-Regular.ttf");
  Resources::Alias("Fonts/Andika/AndikaNewBasicBold", andika + "Andika-Bold.ttf");
}

Game::Game(GameSettings settings) : settings_(std::move(settings)) {
  // Resolved in settings_ itself, so settings() reports the folder that the engine really uses.
  if (settings_.dataDir.empty()) settings_.dataDir = Device::DefaultDataFolder();
  EngineOptions options;
  options.dataDir = settings_.dataDir;
  options.memoryPrefs = settings_.memoryPrefs;
  options.seed = settings_.seed;
  engine_ = std::make_unique<Engine>(options);
  engine_->SetHttp(MakeCurlHttp());
  // ui_ is valid only as long as engine_ lives. World2D::Install needs both, so it comes after
  // this.
  ui_ = engine_->AddSystem(std::make_unique<UISystem>(*engine_));
  World2D::Install(*engine_, *ui_);
  AudioSystem::Install(*engine_, settings_.headless ? std::unique_ptr<AudioOutput>(std::make_unique<HeadlessAudio>())
                                                   : sdl::MakeSdlAudioOutput());
}

Game::~Game() {
  // The engine goes first, so whatever it tears down still finds the hooks in place. The hooks are
  // static and would otherwise stay set after this Game is gone.
  engine_.reset();
  Lumora::UI::ShellHooks::Reset();
}

bool Game::Boot() {
  SetUpResources();
  Lumora::UI::UIController::ResetRunState();
  Lumora::UI::BaseSceneSettings base;
  base.developmentConfig = ConfigDocument("development.json");
  base.releaseConfig = ConfigDocument("release.json");
  bool ok = true;
  if (settings_.configFile) {
    auto text = ReadFile(*settings_.configFile);
    if (!text) {
      Log::Error("Configuration file cannot be read: " + *settings_.configFile);
      // Boot still goes on with the built-in documents and loads "UI"; the caller has to look at
      // the result. main ends with exit code 1 in this case.
      ok = false;
    } else {
      // Both documents are replaced, so the file counts whichever of the two is used.
      base.developmentConfig = base.releaseConfig = *text;
    }
  }
  // Kept apart from the documents, so an api setting can go with a configFile or with the built-in
  // ones.
  if (settings_.api) base.configOverrides["api"] = *settings_.api;
  if (settings_.crashReporter) {
    auto reporter = settings_.crashReporter;
    // The lambda holds its own shared pointer, so each call hands out the same reporter and keeps
    // it alive.
    base.makeCrashClient = [reporter] { return reporter; };
  }
  base.extras.push_back([](Scene& s) { Lumora::API::AddServiceToBaseScene(s); });
  base.extras.push_back([](Scene& s) { AddAudioToBaseScene(s); });
  base.extras.push_back([](Scene& s) { Marblemoor::AddThemeArtToBaseScene(s); });
  base.extras.push_back([](Scene& s) { Marblemoor::AddContentToBaseScene(s); });
  base.extras.push_back([](Scene& s) { Lumora::UI::AddReachabilityToBaseScene(s); });
  base.extras.push_back([](Scene& s) { Marblemoor::AddTopBarToBaseScene(s); });
  Marblemoor::InstallBookViewer();  // the store's book panel shows books through it
  base.extras.push_back([](Scene& s) { Marblemoor::AddStoreToBaseScene(s); });
  base.extras.push_back([](Scene& s) {
    Engine::Current()->CreateObjectIn(s, "Screenshot")->AddComponent<Marblemoor::Screenshot>();
  });
  base.extras.push_back([](Scene& s) { Lumora::API::AddHealthCheck(s); });
  // Screen starts, sign-ins and sign-outs go to the service's usage log.
  base.extras.push_back([](Scene&) {
    Lumora::UI::ShellHooks::logAction = [](const std::string& action) { Lumora::API::LogAPI::LogAction(action); };
  });
  auto keyStore = settings_.keyStore;
  // keyStore may be null here, which stands for the default store.
  base.extras.push_back([keyStore](Scene& s) { Marblemoor::AddAccountsToBaseScene(s, keyStore); });
  Engine& e = *engine_;
  // base is captured by copy, so all extras and overrides must be in it before this line. Anything
  // added to base later would not reach the scene.
  e.RegisterScene("UI", [base](Scene& s) { Lumora::UI::BuildBaseScene(s, base); });
  e.RegisterScene("Landing", [](Scene& s) { Lumora::UI::BuildLandingScreen(s); });
  Marblemoor::RegisterHomeScreens(e);
  Marblemoor::RegisterSignInScreens(e);
  RegisterStageGameScenes(e);
  RegisterCompletionScenes(e);
  RegisterStageSelectScene(e);
  RegisterWorldSelectScene(e);
  RegisterCavesScene(e);
  CharacterVoice::Install();
  Marblemoor::RegisterDocumentsScene(e);
  GameUtils::InstallHooks();
  // Comes last, so the other scenes and hooks are already registered when the base scene starts
  // up.
  e.LoadSceneNow("UI");
  return ok;
}

}  // namespace Marblemoor
