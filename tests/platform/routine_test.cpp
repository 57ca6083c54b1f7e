/*
 * Pins down when routines and named invokes run, measured against frames that the tests drive by
 * hand. A fixture gives each test its own engine, with one scene and one host object that owns the
 * routines. Starting a routine runs it up to its first real wait; after that it moves only when
 * Step or Advance lets time pass. Most bodies are lambdas that capture local counters by
 * reference, so the lambda and those locals must stay in scope while the engine is stepped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

using namespace platform;

namespace {

// Adds no behaviour: it is there to own routines and invokes.
struct Host : ComponentOf<Host> {};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    engine.RegisterScene("S", [](Scene&) {});
    scene = engine.LoadSceneNow("S");
    obj = engine.CreateObjectIn(*scene, "host");
    host = obj->AddComponent<Host>();
  }
  Engine engine{EngineOptions{}};
  Scene* scene = nullptr;
  Object* obj = nullptr;
  Host* host = nullptr;
};

TEST_F(RoutineTest, RunsSynchronouslyToFirstWaitThenResumesAtExactTimes) {
  std::vector<std::pair<std::string, double>> log;
  auto body = [&]() -> Routine {
    log.emplace_back("begin", engine.time());
    co_await WaitSeconds{0.5f};
    log.emplace_back("after 0.5", engine.time());
    co_await NextFrame{};
    log.emplace_back("next frame", engine.time());
    co_await WaitSeconds{1.25f};
    log.emplace_back("after 1.25", engine.time());
  };
  host->StartRoutine(body());
  ASSERT_EQ(log.size(), 1u);  // ran inside the call
  // Steps of 0.05 divide the waits evenly, so no rounding up to a frame shows: 0.5 takes 10 steps,
  // NextFrame one more (0.55), and 1.25 another 25 (1.8).
  engine.Advance(3.0, 0.05);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_NEAR(log[1].second, 0.5, 1e-6);
  EXPECT_NEAR(log[2].second, 0.55, 1e-6);
  EXPECT_NEAR(log[3].second, 1.8, 1e-6);
}

TEST_F(RoutineTest, PositiveWaitLastsAtLeastOneFrameAndNonPositiveEndsAtOnce) {
  int stage = 0;
  auto body = [&]() -> Routine {
    co_await WaitSeconds{0.f};
    co_await WaitSeconds{-1.f};
    stage = 1;
    // Any positive time suspends, however short, so stage is still 1 when StartRoutine returns.
    co_await WaitSeconds{0.0001f};
    stage = 2;
  };
  host->StartRoutine(body());
  EXPECT_EQ(stage, 1);
  engine.Step(1.0);  // one frame, long enough, but the wait began this frame? no: began before
  EXPECT_EQ(stage, 2);
}

TEST_F(RoutineTest, NeverResumedAfterOwnerDestroyedEvenWhenOwnerDestroysItself) {
  int resumed = 0;
  auto body = [&]() -> Routine {
    co_await NextFrame{};
    ++resumed;
    // The rest of this segment still runs up to the next co_await; the routine ends there, which
    // leaves resumed at 1.
    engine.Destroy(obj);  // the routine's own owner goes away
    co_await NextFrame{};
    ++resumed;
  };
  RoutineRef r = host->StartRoutine(body());
  engine.Advance(0.5);
  EXPECT_EQ(resumed, 1);
  EXPECT_FALSE(r.Running());
  EXPECT_EQ(engine.scheduler().Count(), 0u);
}

TEST_F(RoutineTest, DeactivatingTheOwnerEndsItsRoutines) {
  int ticks = 0;
  auto body = [&]() -> Routine {
    for (;;) {
      co_await NextFrame{};
      ++ticks;
    }
  };
  host->StartRoutine(body());
  engine.Step(0.02);
  obj->SetActive(false);
  int before = ticks;
  // Activating again before any frame has passed must not revive the routine: deactivation ends it
  // rather than pausing it.
  obj->SetActive(true);
  engine.Advance(0.2);
  EXPECT_EQ(ticks, before);
}

TEST_F(RoutineTest, StopRoutineAndAwaitingAnotherRoutine) {
  std::vector<std::string> steps;
  auto child = [&]() -> Routine {
    steps.push_back("child start");
    co_await WaitSeconds{0.1f};
    steps.push_back("child end");
  };
  auto parent = [&]() -> Routine {
    // Awaiting a routine runs it as part of this one, and the parent goes on only once the child
    // has finished.
    co_await child();
    steps.push_back("parent after child");
  };
  host->StartRoutine(parent());
  engine.Advance(0.5);
  EXPECT_EQ(steps, (std::vector<std::string>{"child start", "child end", "parent after child"}));

  int n = 0;
  auto loop = [&]() -> Routine {
    for (;;) {
      ++n;
      co_await NextFrame{};
    }
  };
  RoutineRef r = host->StartRoutine(loop());
  engine.Step(0.02);
  host->StopRoutine(r);
  int stoppedAt = n;
  engine.Advance(0.2);
  EXPECT_EQ(n, stoppedAt);
  EXPECT_FALSE(r.Running());
}

TEST_F(RoutineTest, WaitUntilEndOfFrameAndFixedTickOrdering) {
  std::vector<std::string> order;
  bool flag = false;
  // Marks the LateUpdate phase in the same list, so the routine waits can be placed before or
  // after it.
  struct Late : ComponentOf<Late> {
    std::vector<std::string>* order;
    void LateUpdate() override { order->push_back("late"); }
  };
  auto* late = obj->AddComponent<Late>();
  late->order = &order;
  auto eof = [&]() -> Routine {
    co_await EndOfFrame{};
    order.push_back("end of frame");
  };
  auto until = [&]() -> Routine {
    co_await WaitUntil{[&] { return flag; }};
    order.push_back("until");
  };
  auto fixed = [&]() -> Routine {
    co_await FixedTick{};
    order.push_back("fixed");
  };
  host->StartRoutine(eof());
  host->StartRoutine(until());
  host->StartRoutine(fixed());
  // Set only after the start, so the condition is false when first checked and the routine has to
  // wait for the frame.
  flag = true;
  engine.Step(0.02);
  // The routines were started as end of frame, until, fixed. The order here differs, so it comes
  // from the phases of a single frame and not from the order of the starts.
  EXPECT_EQ(order, (std::vector<std::string>{"fixed", "until", "late", "end of frame"}));
}

TEST_F(RoutineTest, InvokesRunOnALaterFrameAndCanBeCancelled) {
  int calls = 0;
  host->RegisterMethod("Ping", [&] { ++calls; });
  // Even a delay of 0 waits for a frame: the call is queued and not made inside Invoke.
  host->Invoke("Ping", 0);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(host->IsInvoking("Ping"));
  engine.Step(0.02);
  EXPECT_EQ(calls, 1);
  host->Invoke("Ping", 0.5f);
  // Without a name it drops the pending Ping, which the following second would otherwise have run
  // at 0.5.
  host->CancelInvoke();
  engine.Advance(1);
  EXPECT_EQ(calls, 1);
  host->InvokeRepeating("Ping", 0, 0.5f);
  // One step more than 1.0, so the third call falls inside the window even if the summed steps
  // land slightly off; the next would come at 1.5.
  engine.Advance(1.01, 0.01);
  EXPECT_EQ(calls, 1 + 3);  // at 0, 0.5 and 1.0
}

}  // namespace

namespace {
TEST_F(RoutineTest, NamedPredicateWithOwningCapturesIsSafe) {
  auto flag = std::make_shared<bool>(false);
  bool done = false;
  // The pointer comes in as a parameter because a coroutine keeps its parameters in its own frame.
  // The predicate below then holds a further copy of it.
  auto body = [&done](std::shared_ptr<bool> f) -> Routine {
    auto ready = [f] { return *f; };
    co_await WaitUntil{ready};
    done = true;
  };
  host->StartRoutine(body(flag));
  engine.Advance(0.1);
  EXPECT_FALSE(done);
  *flag = true;
  engine.Step(0.02);
  EXPECT_TRUE(done);
  // Back to 1 only when the frame, the predicate and the wait have all released their copies.
  EXPECT_EQ(flag.use_count(), 1);  // the finished routine let go of its copy
}
}  // namespace
