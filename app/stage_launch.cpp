/*
 * Signs a demo player in from a local sheet and takes the game straight to a stage or to world
 * select. LaunchStage adds a StageLauncher to the "UI" scene; its Start reads the sheet and sends
 * the sign-in, and each answer starts the next request: player, worlds, then stages. The chain
 * ends at the first failure, which is logged under the flag's name. Callbacks hold a Ref and test
 * it, since the component may be gone when an answer arrives.
 */
#include "app/stage_launch.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "game/game_utils.h"
#include "game/stage_game.h"
#include "platform/log.h"
#include "service/api_utils.h"
#include "service/content_apis.h"
#include "service/player.h"
#include "service/user_api.h"
#include "shell/ui_controller.h"
#include "shell/ui_route_controller.h"
#include "world/world_bank.h"
#include "world/world_builder.h"

namespace Marblemoor {

using namespace platform;
using Lumora::API::HttpStatusCode;

std::optional<StageLaunch> ParseStageFlag(const std::string& text) {
  // The digit limits keep both numbers, at most 9999 and 999999, within what stoi can return, so
  // it can't throw here.
  static const std::regex form(R"(^([0-9]{1,4}):([0-9]{1,6})$)");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  StageLaunch l;
  l.world = std::stoi(m[1].str());
  l.stage = std::stoi(m[2].str());
  // World 0 is refused because StageLaunch uses it to mean world select.
  if (l.world < 1) return std::nullopt;
  return l;
}

std::optional<DemoCredentials> FindDemoPlayer(const std::string& sheet, const std::string& player) {
  // "  child NAME (First Last), code 1,2,3,4" or "  student NAME (...), player code 1,2,3,4"
  static const std::regex line(R"(^\s*(child|student)\s+(\S+)\s+\(.*\),\s+(?:player )?code\s+([0-9,]+)\s*$)");
  std::istringstream in(sheet);
  std::string text;
  while (std::getline(in, text)) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    // With no name given, only "child" lines count and students are passed over; a given name
    // matches either kind. The code is returned as written, commas included: "1,2,3,4".
    if (player.empty() ? m[1].str() == "child" : m[2].str() == player) return DemoCredentials{m[2].str(), m[3].str()};
  }
  return std::nullopt;
}

std::filesystem::path DefaultDemoSheet() {
  // An empty variable counts as unset. If neither is set, base stays empty and the result is
  // relative to the working directory.
  std::filesystem::path base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = std::filesystem::path(h) / ".local" / "share";
  return base / "marblemoor-service" / "demo-accounts.txt";
}

namespace {

std::string FlagName(const StageLaunch& l) { return l.world == 0 ? "--player" : "--stage"; }
void Fail(const StageLaunch& l, const std::string& why) { Log::Error(FlagName(l) + ": " + why); }

// Signs in, loads the player, the worlds and the world's stages, then
// opens the stage's mini-game.
class StageLauncher : public ComponentOf<StageLauncher> {
 public:
  StageLaunch launch;

 protected:
  void Update() override {
    // Runs each frame until the demonstration has been ended once; the stage's objects appear only
    // some time after the launch, so missing ones just mean trying again next frame.
    if (!launch.skipDemo || demoSkipped_) return;
    auto* stageGame = engine().FindFirstOfType<StageGame>();
    if (!stageGame || !stageGame->demo || !stageGame->demo->activeSelf()) return;
    stageGame->EndDemo();
    demoSkipped_ = true;
  }
  void Start() override {
    std::filesystem::path sheetPath = launch.sheet.empty() ? DefaultDemoSheet() : launch.sheet;
    std::ifstream in(sheetPath);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that didn't open leaves the stream failed. An empty one doesn't, and is reported
    // below as naming no player.
    if (!in) return Fail(launch, "no demo sign-in sheet at " + sheetPath.string() + " (start marblemoor-service --demo)");
    auto who = FindDemoPlayer(text.str(), launch.player);
    if (!who)
      return Fail(launch, "the sheet " + sheetPath.string() + " names no " +
                  (launch.player.empty() ? std::string("child") : "player " + launch.player));
    Log::Info(FlagName(launch) + ": signing in " + who->username +
              (launch.world == 0 ? std::string(" for world select")
                                 : " for world " + std::to_string(launch.world) + " stage " + std::to_string(launch.stage)));
    Ref<StageLauncher> self = SelfRef();
    nlohmann::ordered_json body{{"username", who->username}, {"password", who->code}};
    Lumora::API::UserAPI::Authenticate(body, [self](HttpStatusCode code, nlohmann::json answer) {
      if (StageLauncher* s = self.get()) s->SignedIn(static_cast<int>(code), answer);
    });
  }

 private:
  bool demoSkipped_ = false;
  void SignedIn(int code, const nlohmann::json& answer) {
    if (code != 200 || !answer.contains("token") || !answer["token"].is_string())
      return Fail(launch, "the demo player could not sign in (status " + std::to_string(code) + ")");
    // Stored before Player::Init, so the token is in place for the requests that follow sign-in.
    Lumora::API::APIUtils::setCurrentAuthToken(answer["token"].get<std::string>());
    Ref<StageLauncher> self = SelfRef();
    Lumora::API::Player::Init([self] {
      StageLauncher* s = self.get();
      if (!s) return;
      if (s->launch.world != 0) return s->LoadWorlds();
      if (auto* routes = Lumora::UI::UIRouteController::getInstance()) routes->InvokeRoute("GoTo_WorldSelect");
    });
  }
  void LoadWorlds() {
    Ref<StageLauncher> self = SelfRef();
    Lumora::API::WorldAPI::GetWorlds([self](HttpStatusCode code, nlohmann::json worlds) {
      StageLauncher* s = self.get();
      if (!s) return;
      if (static_cast<int>(code) != 200) return Fail(s->launch, "the worlds could not be fetched");
      // The bank is filled before the stages are requested, so it is ready when a stage opens.
      WorldBank::MakeWorlds(worlds);
      s->LoadStages();
    });
  }
  void LoadStages() {
    Ref<StageLauncher> self = SelfRef();
    const int32_t wanted = launch.stage;
    // Copied so the callback can report a failure without reading the component.
    const StageLaunch l = launch;
    Lumora::API::StageAPI::GetStagesForWorld(
        std::to_string(launch.world), [self, wanted, l](HttpStatusCode code, nlohmann::json stages) {
          if (!self) return;
          if (static_cast<int>(code) != 200 || !stages.is_array()) return Fail(l, "the world's stages could not be fetched");
          for (const auto& record : stages) {
            Stage stage = WorldBuilder::ExtractStage(record);
            // IDs are compared as text made from the parsed number, so "3:012" looks for "12" in
            // world 3.
            if (stage.ID != std::to_string(wanted)) continue;
            // Both fields are set before playGame, which takes no stage argument.
            GameUtils::stage = stage;
            GameUtils::isLastStage = false;
            if (auto* ui = Lumora::UI::UIController::getInstance()) ui->playGame();
            return;
          }
          Fail(l, "the world has no stage " + std::to_string(wanted));
        });
  }
};

}  // namespace

void LaunchStage(Engine& engine, const StageLaunch& launch) {
  Scene* base = engine.sceneByName("UI");
  if (!base) return Fail(launch, "the base scene is not loaded");
  Object* o = engine.CreateObjectIn(*base, "DeveloperStageLaunch");
  // launch is filled in only after AddComponent returns, so Start has to run later than that call.
  o->AddComponent<StageLauncher>()->launch = launch;
}

}  // namespace Marblemoor
