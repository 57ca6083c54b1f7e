// An exception escaping a step is logged as an exception, reaches the log's
// subscribers, and the frame carries on.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

using namespace platform;

namespace {

// Each value picks one callback of Thrower. Invoked stands for the method that is called by its
// name "Go" rather than as a step of the frame.
enum class Throws { Awake, OnEnable, Start, Update, FixedUpdate, LateUpdate, OnDisable, OnDestroy, Invoked };

// Every callback goes through Fail with its own value, and Fail throws only when that value equals
// where. One component therefore serves all the cases, and the callbacks not under test return
// normally.
struct Thrower : ComponentOf<Thrower> {
  Throws where = Throws::Update;
  bool armed = true;
  void Fail(Throws w) {
    if (armed && where == w) throw std::runtime_error("boom");
  }
  void Awake() override {
    // Registered before Fail, so that "Go" exists even in the case where Awake throws. The test
    // invokes "Go" in every case.
    RegisterMethod("Go", [this] { Fail(Throws::Invoked); });
    Fail(Throws::Awake);
  }
  void OnEnable() override { Fail(Throws::OnEnable); }
  void Start() override { Fail(Throws::Start); }
  void Update() override { Fail(Throws::Update); }
  void FixedUpdate() override { Fail(Throws::FixedUpdate); }
  void LateUpdate() override { Fail(Throws::LateUpdate); }
  void OnDisable() override { Fail(Throws::OnDisable); }
  void OnDestroy() override { Fail(Throws::OnDestroy); }
};

// The healthy neighbour of the thrower. Its counts fall short if an exception cuts a frame off
// before the other components had their turn.
struct Counter : ComponentOf<Counter> {
  int updates = 0, lates = 0;
  void Update() override { ++updates; }
  void LateUpdate() override { ++lates; }
};

// Collects the text of logged exceptions for as long as it lives. The callback holds this, so the
// object must stay where it was built until the destructor has unsubscribed it; a copy or a move
// would leave the log writing to the wrong place.
struct Forwarded {
  int id;
  std::vector<std::string> exceptions;
  Forwarded() {
    id = Log::Subscribe([this](const std::string& text, const std::string&, LogKind kind) {
      // Other kinds of entry are dropped, so the front of the list is the first exception and not
      // some ordinary message.
      if (kind == LogKind::Exception) exceptions.push_back(text);
    });
  }
  ~Forwarded() { Log::Unsubscribe(id); }
};

// One sequence of calls is run for every value of Throws, and each case differs only in which
// callback throws and which text is expected.
TEST(StepErrorsTest, AnExceptionFromAnyStepIsLoggedForwardedAndTheFrameGoesOn) {
  struct Case {
    Throws where;
    const char* message;
  };
  const std::vector<Case> cases = {
      {Throws::Awake, "Exception in Awake of \"thrower\": boom"},
      {Throws::OnEnable, "Exception in OnEnable of \"thrower\": boom"},
      {Throws::Start, "Exception in Start of \"thrower\": boom"},
      {Throws::Update, "Exception in Update of \"thrower\": boom"},
      {Throws::FixedUpdate, "Exception in FixedUpdate of \"thrower\": boom"},
      {Throws::LateUpdate, "Exception in LateUpdate of \"thrower\": boom"},
      {Throws::OnDisable, "Exception in OnDisable of \"thrower\": boom"},
      {Throws::OnDestroy, "Exception in OnDestroy of \"thrower\": boom"},
      {Throws::Invoked, "Exception in the invoked method \"Go\" of \"thrower\": boom"},
  };
  Log::SetEcho(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Declared before the engine and so destroyed after it: anything logged while the engine is
    // torn down still finds a live subscriber.
    Forwarded forwarded;
    Engine engine{EngineOptions{}};
    engine.RegisterScene("S", [&](Scene& s) {
      auto* t = engine.CreateObjectIn(s, "thrower")->AddComponent<Thrower>();
      // Set after AddComponent has returned. The Awake case needs Awake to run later than this
      // line, or it would still see the default, Update, and not throw.
      t->where = c.where;
    });
    Scene* s = engine.LoadSceneNow("S");
    Object* thrower = s->FindRoot("thrower");
    auto* counter = engine.CreateObjectIn(*s, "counter")->AddComponent<Counter>();
    thrower->GetComponent<Thrower>()->Invoke("Go", 0);
    EXPECT_NO_THROW(engine.Step(0.03));  // one fixed tick is due
    // The step above covers the per-frame callbacks. Hiding, showing and destroying the object
    // then bring on OnDisable, OnEnable and OnDestroy, so no case is left without its trigger.
    EXPECT_NO_THROW(thrower->SetActive(false));
    EXPECT_NO_THROW(thrower->SetActive(true));
    EXPECT_NO_THROW(engine.Destroy(thrower));
    EXPECT_NO_THROW(engine.Step(0.03));
    EXPECT_EQ(counter->updates, 2) << "the other components were stepped in both frames";
    EXPECT_EQ(counter->lates, 2);
    ASSERT_FALSE(forwarded.exceptions.empty());
    // Only the first exception is compared, because a callback can fail more than once: OnEnable
    // runs on loading and again when the object is shown again.
    EXPECT_EQ(forwarded.exceptions.front(), c.message);
  }
}

TEST(StepErrorsTest, ExceptionsFromSystemsListenersAndSceneCallbacksAreCaught) {
  struct Failing : System {
    void Input() override { throw std::runtime_error("input"); }
    // An int has no what(), so this takes the path for foreign exceptions, and the log gets a
    // fixed phrase where the message would stand.
    void Animate() override { throw 7; }
    void Draw() override { throw std::runtime_error("draw"); }
  };
  Log::SetEcho(false);
  Forwarded forwarded;
  Engine engine{EngineOptions{}};
  engine.AddSystem(std::make_unique<Failing>());
  engine.RegisterScene("S", [](Scene&) {});
  engine.AddResumeListener([] { throw std::runtime_error("resume"); });
  auto op = engine.LoadSceneAsync("S");
  op->OnCompleted([] { throw std::runtime_error("loaded"); });
  EXPECT_NO_THROW(engine.NotifyResumed());
  // Gives the engine the frames it needs to run the failing system's steps and to finish the scene
  // load, whose completion callback throws as well.
  EXPECT_NO_THROW(engine.Advance(0.1));
  EXPECT_TRUE(op->isDone());
  // Looks for the exact text anywhere in the list, since the system may fail again in each frame
  // and the order of the entries is not under test.
  auto has = [&](const std::string& text) {
    return std::find(forwarded.exceptions.begin(), forwarded.exceptions.end(), text) != forwarded.exceptions.end();
  };
  EXPECT_TRUE(has("Exception in a resume listener: resume"));
  EXPECT_TRUE(has("Exception in a system's input step: input"));
  EXPECT_TRUE(has("Exception in a system's animation step: an exception that is not a std::exception"));
  EXPECT_TRUE(has("Exception in a system's drawing step: draw"));
  EXPECT_TRUE(has("Exception in the completion of a scene operation of \"S\": loaded"));
}

TEST(StepErrorsTest, AFailingLogListenerDoesNotFailTheCodeThatLogs) {
  Log::SetEcho(false);
  int id = Log::Subscribe([](const std::string&, const std::string&, LogKind) { throw std::runtime_error("x"); });
  int delivered = 0;  // a listener after the failing one still gets the entry
  int counting = Log::Subscribe([&](const std::string&, const std::string&, LogKind) { ++delivered; });
  EXPECT_NO_THROW(Log::Error("something went wrong"));
  // The log is shared by the whole process. Left subscribed, the first listener would go on
  // throwing in later tests, and the second would write to a local variable that is gone.
  Log::Unsubscribe(id);
  Log::Unsubscribe(counting);
  // Exactly one also means that the listener's own failure did not reach the other listener as a
  // further entry.
  EXPECT_EQ(delivered, 1);
  EXPECT_TRUE(Log::Contains("something went wrong"));
}

}  // namespace
