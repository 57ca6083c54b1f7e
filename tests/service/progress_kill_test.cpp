// Progress is never lost: a game process killed right after a stage result
// was queued sends it on its next start, from the stored queue.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/reachability.h"
#include "service/api_utils.h"
#include "service/player.h"
#include "service/user_api.h"
#include "service/player_hooks.h"
#include "service/progress_retry.h"
#include "service/service_base_scene.h"
#include "shell/config.h"
#include "tests/support/service_process.h"
#include "tests/support/staged_server.h"
#include "tests/support/temp_dir.h"
#include "live_service_fixture.h"

using namespace Lumora::API;
using nlohmann::json;

namespace {

constexpr const char* kToken = "tok-kill-test";
// Stored form of the default result of QueueAndKill: player, level, mastered and stars parted by
// commas, with "%|%" closing the piece. It has to change together with the default record, level
// and stars below.
constexpr const char* kStored = "u-kill,12,True,2%|%";

// Runs the child game process until it has queued a result (level 12 at 2
// stars by default) against a service that never answers, then kills it.
void QueueAndKill(const testsupport::TempDir& data, const std::string& token = kToken,
                  const json& record = {{"_id", "u-kill"}, {"userType", "Player"}}, int level = 12, int stars = 2) {
  // The pause of 30 seconds outlasts the 20 second wait for "queued", so no answer can take the
  // result off the queue before the kill.
  testsupport::StagedServer stall;
  stall.On("/user/progressNoResponse", [&](testsupport::Connection&, const testsupport::ReceivedRequest&) {
    stall.Pause(std::chrono::seconds(30));
  });
  testsupport::ServiceProcess child(MM_PROGRESS_CHILD, {data.path().string(), stall.Root(), token, record.dump(),
                                                      std::to_string(level), std::to_string(stars)});
  // A failed assertion leaves only this helper, not the calling test. The test then stops or fails
  // on its own comparison of the stored text.
  ASSERT_TRUE(child.WaitStderr("queued", std::chrono::seconds(20))) << child.Stderr();
  // SIGKILL cannot be caught, so no destructor or exit handler gets to save anything. What the
  // next start finds was written before this point.
  child.Signal(SIGKILL);
  // SIGKILL is 9, so the expected code is 137. Any other code means that the child ended by
  // itself.
  EXPECT_EQ(child.WaitExit(), 128 + SIGKILL);
}

// The next start of the game over the same data folder: the base scene with
// the service client, the network check, and world select's retry step.
class NextStart {
 public:
  NextStart(const testsupport::TempDir& data, const std::string& root) {
    platform::Log::SetEcho(false);
    // This state is static and would survive from an earlier start in the same test process.
    // Clearing it leaves the data folder as the way for progress to pass from one start to the
    // next.
    Player::Reset();
    PlayerHooks::Reset();
    ProgressRetry::Reset();
    engine_ = std::make_unique<platform::Engine>(platform::EngineOptions{data.path().string(), false, 3});
    engine_->SetHttp(platform::MakeCurlHttp());
    // Both configuration fields get the same document, so the test's service is used whichever of
    // the two is read.
    const std::string doc = json{{"api", root}}.dump();
    engine_->RegisterScene("UI", [doc](platform::Scene& scene) {
      auto* config = platform::Engine::Current()->CreateObjectIn(scene, "Config")->AddComponent<Lumora::UI::Config>();
      config->iOS_Development = doc;
      config->iOS_Production = doc;
      AddServiceToBaseScene(scene);
    });
    engine_->LoadSceneNow("UI");
    engine_->Step(1.0 / 60);  // the configuration is read in the first frame
    platform::ReachabilitySettings settings;
    settings.probeUrl = root + "/health";
    settings.probeTimeout = 0;
    platform::Reachability::Install(*engine_, settings);
    // Install is called here but Step is not, so a test can still look at the stored queue before
    // the retry begins.
    ProgressRetry::Install();
  }
  ~NextStart() {
    // As a member, the engine would otherwise be destroyed after this body, when the static state
    // had already been reset. It is released first so that its teardown comes before the resets.
    engine_.reset();
    Player::Reset();
    PlayerHooks::Reset();
    ProgressRetry::Reset();
    platform::Log::SetEcho(true);
  }
  platform::Preferences& prefs() { return engine_->prefs(); }
  // Signs in the way the game does and loads the profile; false when that
  // fails.
  bool SignIn(const std::string& username, const std::string& secret) {
    json user = {{"username", username}, {"password", secret}};
    std::string token;
    bool answered = false;
    UserAPI::Authenticate(user, [&](HttpStatusCode, json body) {
      token = APIUtils::retrieveToken(body);
      answered = true;
    });
    // An answer alone is not a sign-in: a refused one also sets answered, but leaves the token
    // empty.
    if (!RunUntil([&] { return answered; }, std::chrono::seconds(20)) || token.empty()) return false;
    // The token has to be in place before Init, which loads the profile of the signed-in player.
    APIUtils::setCurrentAuthToken(token);
    bool loaded = false;
    Player::Init([&] { loaded = true; });
    // The callback only tells that Init has finished. The profile is checked as well, because a
    // finished load may have brought none.
    return RunUntil([&] { return loaded; }, std::chrono::seconds(20)) && Player::GetJson().has_value();
  }
  // Frames with the retry step until done() holds or the bound runs out.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    // The bound is wall-clock time, not the sum of the 1/60 second steps. done() is tested before
    // the deadline, so a condition that already holds returns true without running a frame. A
    // condition that is always false simply runs frames for the whole bound.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine_->Step(1.0 / 60);
      ProgressRetry::Step();
    }
    return true;
  }

 private:
  std::unique_ptr<platform::Engine> engine_;
};

// The retry step sends only over a verified network, so a staged server without this route would
// never see the progress request.
void AnswerHealth(testsupport::StagedServer& server) {
  server.On("/health", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    c.Answer(200, "OK", "application/json", R"({"version":"3.0.0"})");
  });
}

TEST(ProgressKill, AResultQueuedBeforeAKillIsSentOnTheNextStart) {
  testsupport::TempDir data;
  QueueAndKill(data);

  testsupport::StagedServer service;
  AnswerHealth(service);
  service.On("/user/progressNoResponse", [](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
    c.Answer(200, "OK", "application/json", "{}");
  });
  NextStart game(data, service.Root());
  ASSERT_EQ(game.prefs().GetString(Player::kUnsentProgressKey), kStored);
  // The key goes away only once a send has been answered with 200, so its absence marks the end of
  // the delivery.
  ASSERT_TRUE(game.RunUntil([&] { return !game.prefs().HasKey(Player::kUnsentProgressKey); }, std::chrono::seconds(20)));

  // The health probes are recorded too, so they are filtered out before the sends are counted.
  std::vector<testsupport::ReceivedRequest> sends;
  for (const auto& request : service.Received())
    if (request.target == "/user/progressNoResponse") sends.push_back(request);
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].method, "PUT");
  ASSERT_NE(sends[0].Header("Authorization"), nullptr);
  // Nobody signs in during this start. The token must therefore have come from the data folder,
  // where the killed process left it.
  EXPECT_EQ(*sends[0].Header("Authorization"), kToken);
  EXPECT_EQ(json::parse(sends[0].body), json::parse(R"([{"playerID":"u-kill","level":12,"isMastered":true,"stars":2}])"));
}

TEST(ProgressKill, AServiceThatRefusesOrIsDownLeavesTheStoredQueue) {
  testsupport::TempDir data;
  QueueAndKill(data);
  {
    testsupport::StagedServer refusing;
    AnswerHealth(refusing);
    refusing.On("/user/progressNoResponse", [&](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
      c.Answer(503, "Service Unavailable", "application/json", R"({"message":"try later"})");
      // Signalled after the answer is given, so the wait below cannot end before the refusal was
      // handed over.
      refusing.Signal("refused");
    });
    NextStart game(data, refusing.Root());
    // A wait of zero only polls, which lets RunUntil keep stepping frames. A blocking wait here
    // would stop the game that has to make the request.
    ASSERT_TRUE(game.RunUntil([&] { return refusing.WaitFor("refused", std::chrono::milliseconds(0)); },
                              std::chrono::seconds(20)));
    // These extra frames let the game take in the 503. Without them the check could pass merely
    // because the refusal had not been handled yet.
    game.RunUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(game.prefs().GetString(Player::kUnsentProgressKey), kStored);
  }
  {
    // Nothing listens on this port, so the health probe fails as well as the progress route.
    NextStart game(data, "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()));
    game.RunUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(game.prefs().GetString(Player::kUnsentProgressKey), kStored);
  }
}

TEST(ProgressKill, TheReferenceServiceStoresTheResultAfterTheNextStart) {
  svctest::LiveService service;
  ASSERT_TRUE(service.ok()) << service.Problem();
  const auto child = service.sheet().Find("child");
  ASSERT_TRUE(child.has_value());
  testsupport::TempDir data;
  std::string token, player;
  json record;
  {
    // This start lives in its own block so that its engine is gone before the child process opens
    // the same data folder. Its destructor also resets Player, which is why token, record and
    // player are copied out first.
    NextStart first(data, service.Root());
    ASSERT_TRUE(first.SignIn(child->username, child->secret));
    token = APIUtils::getCurrentAuthToken();
    record = *Player::GetJson();
    player = Player::playerID;
  }
  // The child gets the real token and profile, so that the reference service can accept the result
  // later. The child itself talks to the stalled server.
  QueueAndKill(data, token, record, 1, 3);
  // No row may exist yet, or the final query would not prove that the next start delivered the
  // result.
  EXPECT_TRUE(service.Query("SELECT * FROM level_progress WHERE user_id = '" + player + "'").empty());

  NextStart game(data, service.Root());
  ASSERT_EQ(game.prefs().GetString(Player::kUnsentProgressKey), player + ",1,True,3%|%");
  ASSERT_TRUE(game.RunUntil([&] { return !game.prefs().HasKey(Player::kUnsentProgressKey); }, std::chrono::seconds(20)));
  // The query gives its columns back as text, so a mastered level reads "1".
  EXPECT_EQ(service.Query("SELECT level_id, mastered, stars FROM level_progress WHERE user_id = '" + player + "'"),
            (std::vector<std::vector<std::string>>{{"1", "1", "3"}}));
}

}  // namespace
