// ConnectionRequired over the real reachability checker, whose probes are
// answered by a scripted transport standing in for the network.
#include "shell/connection_required.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/reachability.h"
#include "shell/reachability_setup.h"
#include "shell_fixture.h"

using namespace Lumora::UI;
using platform::ReachabilityStatus;

namespace {

// Answers every request on the next Poll() with whatever the network is
// set to give at that moment.
class ScriptedNet final : public platform::Http {
 public:
  // Zero means that no answer came at all, and Poll() then adds an error text. Other values are
  // passed on as HTTP status codes.
  long status = 0;
  std::string body;
  std::vector<std::string> urls;

  uint64_t Send(platform::HttpRequest request, platform::HttpCallback done) override {
    urls.push_back(request.url);
    // The counter is raised before use, so the first id is 1. The request stays open until the
    // next Poll() or a Cancel().
    open_[++next_] = std::move(done);
    return next_;
  }
  void Poll() override {
    // The open requests are moved out before any callback runs. A callback may send a new request,
    // which then lands in `open_` for the next Poll() and does not change the map being walked.
    auto due = std::move(open_);
    open_.clear();
    for (auto& [id, done] : due) {
      platform::HttpResponse r;
      r.status = status;
      r.body = body;
      if (status == 0) r.error = "Connection refused";
      done(r);
    }
  }
  size_t InFlight() const override { return open_.size(); }
  void Cancel(uint64_t id) override { open_.erase(id); }

 private:
  uint64_t next_ = 0;
  std::map<uint64_t, platform::HttpCallback> open_;
};

// Puts a scripted network under the real checker and offers a "Guarded" scene with a play button
// and a ConnectionRequired that controls it. Tests choose Online() or Offline(), boot until the
// checker has a verdict, open the scene, and then look at the button, the dialog and the recorded
// voice lines.
class ConnectionRequiredTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    auto scripted = std::make_unique<ScriptedNet>();
    // The raw pointer is taken before ownership moves to the engine. It lets a test change the
    // network's answers later and is valid only while the engine keeps this transport.
    net = scripted.get();
    engine->SetHttp(std::move(scripted));
    ShellHooks::playWarning = [this](const std::string& key) { voice.push_back(key); };
    // The checker is added to the base scene while that is built, so this must be registered
    // before Boot().
    base.extras.push_back([](platform::Scene& s) { AddReachabilityToBaseScene(s); });
    engine->RegisterScene("Guarded", [this](platform::Scene& s) {
      platform::Object* canvas = MakeCanvas(s, "GuardedCanvas", 0);
      platform::Button* play = MakeButton(canvas, "playButton", "PLAY", {0.5f, 0.5f}, {0, 0}, {400, 200},
                                          Palette::Grass);
      auto* guard = platform::Engine::Current()->CreateObjectIn(s, "connection")->AddComponent<ConnectionRequired>();
      // The button is still unset while AddComponent() runs, so the guard can only act on it after
      // that call.
      guard->button = play->object().SelfRef();
      // References are kept and not raw pointers, because a test must be able to ask whether a
      // guard still exists after its scene was unloaded.
      guards.push_back(platform::MakeRef(guard));
    });
  }
  void Online() {
    net->status = 200;
    // The body matters as well as the status: a 200 with some other page counts as a mismatch, not
    // as verified.
    net->body = R"({"version": "3.0.0"})";
  }
  void Offline() {
    net->status = 0;
    net->body.clear();
  }
  // Boots with the network as set, and runs until the checker's first verdict.
  void BootAndSettle() {
    Boot();
    Run(0.5);
    // A failed assertion leaves only this helper and not the calling test.
    ASSERT_NE(CurrentNetworkStatus(), ReachabilityStatus::PendingVerification);
  }
  // Returns the newest guard, as each load of the scene appends one. The guard has already made
  // its first decision on return, so tests check the button without another step.
  ConnectionRequired* OpenGuarded() {
    engine->LoadSceneNow("Guarded");
    return guards.back().get();
  }
  bool ControlShown() const {
    platform::Object* c = nullptr;
    // A scene that is unloading can still be listed next to a newly loaded one of the same name,
    // so those are skipped. The canvas is the scene's first object and therefore root 0. Without
    // such a scene or button the answer is false.
    for (size_t i = 0; i < engine->loadedSceneCount(); ++i)
      if (engine->sceneAt(i)->name() == "Guarded" && !engine->sceneAt(i)->isUnloading())
        c = engine->sceneAt(i)->root(0)->FindChild("playButton");
    return c && c->activeSelf();
  }
  // Presses a button the way a finger would: down and up over its centre.
  void Tap(const platform::Ref<platform::Button>& b) {
    platform::Vec2 at = platform::RectTransform::Of(b->object())->CanvasRect().Center();
    ui->input().Push({platform::InputEvent::Kind::PointerDown, at, {}});
    // A step between down and up puts the two events in separate frames.
    engine->Step(0.02);
    ui->input().Push({platform::InputEvent::Kind::PointerUp, at, {}});
    engine->Step(0.02);
  }
  void ExpectRetryDialog() {
    ASSERT_TRUE(Dialog()->isShowing());
    EXPECT_EQ(Dialog()->titleText->text, "Unable to connect");
    EXPECT_EQ(Dialog()->bodyText->text, "An internet connection is required to play Marblemoor");
    EXPECT_EQ(Dialog()->icon->glyph, "INFO");
    EXPECT_TRUE(Dialog()->affirmButton->object().activeSelf());
    EXPECT_EQ(Dialog()->affirmButton->Label()->text, "TRY AGAIN");
    // With the dismiss button hidden, trying again is the only way out the player is offered.
    EXPECT_FALSE(Dialog()->dismissButton->object().activeSelf());
  }

  ScriptedNet* net = nullptr;
  std::vector<std::string> voice;
  std::vector<platform::Ref<ConnectionRequired>> guards;
};

TEST_F(ConnectionRequiredTest, CreatedWhileVerifiedShowsTheControlAndNoDialog) {
  Online();
  BootAndSettle();
  ASSERT_EQ(CurrentNetworkStatus(), ReachabilityStatus::NetVerified);
  ASSERT_FALSE(net->urls.empty());
  EXPECT_EQ(net->urls[0], "http://127.0.0.1:9/health");  // Config "api" + "/health"
  ConnectionRequired* guard = OpenGuarded();
  EXPECT_TRUE(ControlShown());
  EXPECT_FALSE(Dialog()->isShowing());
  EXPECT_TRUE(voice.empty());
  // A verified connection at creation needs no testing window, so none is started.
  EXPECT_FALSE(guard->testing.Running());
}

TEST_F(ConnectionRequiredTest, CreatedOfflineHidesTheControlAsksToTryAgainAndRecoversWithinTheWindow) {
  Offline();
  BootAndSettle();
  ConnectionRequired* guard = OpenGuarded();
  EXPECT_FALSE(ControlShown());
  ExpectRetryDialog();
  EXPECT_EQ(voice, std::vector<std::string>{"heywhoturnedoff"});
  EXPECT_TRUE(guard->testing.Running());
  Run(1);
  EXPECT_TRUE(Dialog()->isShowing());
  Online();  // the checker's next look (2 s after its last verdict) sees it
  // Together with the second above, 3.5 s pass since the guard opened. That is long enough for the
  // checker's 2 s recheck and still inside the guard's 5 s window, so the guard sees the recovery
  // by itself.
  Run(2.5);
  EXPECT_FALSE(Dialog()->isShowing());
  EXPECT_TRUE(ControlShown());
  EXPECT_FALSE(guard->testing.Running());
  // Clearing the flag on recovery is what lets a later disconnection be announced again.
  EXPECT_FALSE(guard->bAlreadyDisconnected);
  EXPECT_EQ(voice.size(), 1u);
}

TEST_F(ConnectionRequiredTest, TryingAgainWhileOfflinePlaysNoFurtherVoiceLine) {
  Offline();
  BootAndSettle();
  ConnectionRequired* guard = OpenGuarded();
  // Each press starts the window afresh and shows the same dialog, but the disconnection is still
  // the same one, so the voice line is not repeated.
  for (int i = 0; i < 3; ++i) {
    Tap(Dialog()->affirmButton);
    EXPECT_TRUE(guard->testing.Running());
    ExpectRetryDialog();
    Run(1);
  }
  EXPECT_EQ(voice.size(), 1u);
  EXPECT_FALSE(ControlShown());
  // One window at a time: the last press's window ends 5 s after it.
  Run(4.2);
  EXPECT_FALSE(guard->testing.Running());
}

TEST_F(ConnectionRequiredTest, NetworkBackAfterTheWindowLeavesTheDialogUpUntilTryAgain) {
  Offline();
  BootAndSettle();
  ConnectionRequired* guard = OpenGuarded();
  // This outlasts the 5 s window while the network is still down, so the guard has stopped looking
  // before it comes back.
  Run(5.2);
  EXPECT_FALSE(guard->testing.Running());
  Online();
  Run(3);  // the checker is verified again, but nobody is looking
  ASSERT_EQ(CurrentNetworkStatus(), ReachabilityStatus::NetVerified);
  EXPECT_TRUE(Dialog()->isShowing());
  EXPECT_FALSE(ControlShown());
  // The press opens a new window, which finds the connection already verified and closes the
  // dialog within the two steps of the tap.
  Tap(Dialog()->affirmButton);
  EXPECT_FALSE(Dialog()->isShowing());
  EXPECT_TRUE(ControlShown());
  EXPECT_EQ(voice.size(), 1u);
}

TEST_F(ConnectionRequiredTest, EveryStatusButVerifiedCountsAsDisconnected) {
  struct Case {
    long status;
    const char* body;
    ReachabilityStatus expected;
  };
  const Case cases[] = {
      {200, "<html>Welcome to the cafe Wi-Fi</html>", ReachabilityStatus::Mismatch},
      {500, R"({"message": "down"})", ReachabilityStatus::Error},
      {0, "", ReachabilityStatus::Offline},
  };
  Offline();
  BootAndSettle();
  for (const Case& c : cases) {
    net->status = c.status;
    net->body = c.body;
    // Forces a check with the new answer instead of waiting for the checker's own interval.
    platform::Reachability::Current()->forceReverification();
    Run(0.1);
    ASSERT_EQ(CurrentNetworkStatus(), c.expected);
    // Any dialog left from before is hidden first, so the one found below was shown by the new
    // guard.
    Dialog()->HideDialog();
    ConnectionRequired* guard = OpenGuarded();
    EXPECT_FALSE(ControlShown()) << platform::ReachabilityStatusName(c.expected);
    EXPECT_TRUE(Dialog()->isShowing()) << platform::ReachabilityStatusName(c.expected);
    // The guard goes before the next round, so its running window cannot touch the dialog while
    // the next case is tested.
    engine->Destroy(&guard->object());
    engine->UnloadSceneAsync("Guarded");
    Run(0.1);
  }
  // A check under way is not a connection either.
  Online();
  // The status turns to pending at once, but the answer arrives only with a later poll. The guard
  // is opened in that gap, without a step in between.
  platform::Reachability::Current()->forceReverification();
  ASSERT_EQ(CurrentNetworkStatus(), ReachabilityStatus::PendingVerification);
  Dialog()->HideDialog();
  OpenGuarded();
  EXPECT_FALSE(ControlShown());
  EXPECT_TRUE(Dialog()->isShowing());
  Run(0.1);  // the forced check answers, and the window sees it
  EXPECT_TRUE(ControlShown());
  EXPECT_FALSE(Dialog()->isShowing());
}

TEST_F(ConnectionRequiredTest, TheVoiceLinePlaysOncePerDisconnection) {
  Offline();
  BootAndSettle();
  ConnectionRequired* guard = OpenGuarded();
  Online();
  Run(2.5);
  ASSERT_TRUE(ControlShown());
  Offline();
  Run(5.5);  // verified lasts five seconds, then the checker sees it go
  ASSERT_EQ(CurrentNetworkStatus(), ReachabilityStatus::Offline);
  EXPECT_EQ(voice.size(), 1u);  // the component does not watch between windows
  guard->StartTesting();        // a new window sees the new disconnection
  EXPECT_EQ(voice.size(), 2u);
  // The network is still down, so this press belongs to the disconnection already announced and
  // the count stays at two.
  Tap(Dialog()->affirmButton);
  Run(6);
  EXPECT_EQ(voice.size(), 2u);
}

TEST_F(ConnectionRequiredTest, EachScreenHasItsOwnAndNoneRegisters) {
  Offline();
  BootAndSettle();
  engine->RegisterScene("GuardedToo", [this](platform::Scene& s) {
    auto* guard = platform::Engine::Current()->CreateObjectIn(s, "connection")->AddComponent<ConnectionRequired>();
    // This guard gets no button, so it must also work with that reference unset.
    guards.push_back(platform::MakeRef(guard));
  });
  OpenGuarded();
  engine->LoadSceneNow("GuardedToo");
  ASSERT_EQ(guards.size(), 2u);
  EXPECT_TRUE(guards[0]);
  EXPECT_TRUE(guards[1]);  // a second one is no duplicate to destroy
  // Unlike Config, the component does not register itself as an instance, so two guards can live
  // side by side.
  EXPECT_EQ(ConnectionRequired::getInstance(), nullptr);
  EXPECT_EQ(voice.size(), 2u);  // each announces its own disconnection
}

TEST_F(ConnectionRequiredTest, WithoutAudioTheWarningIsLogged) {
  // SetUp() installed the recorder, so it is removed here. With no hook, the key of the voice line
  // goes to the log.
  ShellHooks::playWarning = nullptr;
  Offline();
  BootAndSettle();
  OpenGuarded();
  EXPECT_TRUE(platform::Log::Contains("heywhoturnedoff"));
  EXPECT_TRUE(voice.empty());
}

TEST_F(ConnectionRequiredTest, TryAgainAfterTheScreenHasGoneClosesTheDialog) {
  Offline();
  BootAndSettle();
  OpenGuarded();
  engine->UnloadSceneAsync("Guarded");
  Run(0.1);
  ASSERT_FALSE(guards.back());
  EXPECT_TRUE(Dialog()->isShowing());  // a dialog survives the screen change
  // The dialog's action has outlived its guard. It must notice that the guard is gone and close
  // the dialog, since there is nothing left to test for.
  Tap(Dialog()->affirmButton);
  EXPECT_FALSE(Dialog()->isShowing());
}

}  // namespace
