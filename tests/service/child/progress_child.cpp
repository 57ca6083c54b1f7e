// A game process for the progress-queue kill test: it opens the stored
// preferences of a data folder, takes a signed-in player from its
// arguments, queues one stage result (which stores the queue and starts its
// send), says "queued" on stderr, and then keeps running frames until it is
// killed.
//
//   progress_child DATA_DIR API_ROOT TOKEN PLAYER_RECORD_JSON LEVEL STARS
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "service/api_utils.h"
#include "service/player.h"
#include "service/service_base_scene.h"
#include "shell/config.h"
#include "tests/support/frame_steps.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: progress_child DATA_DIR API_ROOT TOKEN PLAYER_RECORD_JSON LEVEL STARS\n");
    return 2;
  }
  const std::string dataDir = argv[1], root = argv[2], token = argv[3];
  const nlohmann::json record = nlohmann::json::parse(argv[4]);
  const int64_t level = std::stoll(argv[5]), stars = std::stoll(argv[6]);

  platform::Engine engine(platform::EngineOptions{dataDir, false, 1});
  engine.SetHttp(platform::MakeCurlHttp());
  const std::string doc = nlohmann::json{{"api", root}}.dump();
  engine.RegisterScene("UI", [doc](platform::Scene& scene) {
    auto* config = platform::Engine::Current()->CreateObjectIn(scene, "Config")->AddComponent<Lumora::UI::Config>();
    config->iOS_Development = doc;
    config->iOS_Production = doc;
    Lumora::API::AddServiceToBaseScene(scene);
  });
  engine.LoadSceneNow("UI");
  engine.Step(1.0 / 60);

  Lumora::API::APIUtils::setCurrentAuthToken(token);
  Lumora::API::Player::_json = record;
  Lumora::API::Player::playerID = record.value("_id", "");
  Lumora::API::Player::SaveStageProgress(level, stars);
  std::fprintf(stderr, "queued\n");
  std::fflush(stderr);
  // Frames go on while the send is out, each waiting on the transfer's
  // sockets (the service never answers); with nothing left in flight there
  // is nothing for a frame to do, so the process waits for its kill.
  for (;;) {
    testsupport::StepWithTransport(engine);
    if (engine.http()->InFlight() == 0) ::pause();
  }
}
