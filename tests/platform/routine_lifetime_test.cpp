// When a routine may run: its owner alive and active, at every start,
// resume and wait, including waits that do not suspend.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

using namespace platform;

namespace {

// Passes its teardown on to a callback, so a test can tell which code runs while the owner is
// being destroyed.
struct LifetimeHost : ComponentOf<LifetimeHost> {
  std::function<void()> onDestroy;
  void OnDestroy() override {
    if (onDestroy) onDestroy();
  }
};

class RoutineLifetimeTest : public ::testing::Test {
 public:
  void SetUp() override {
    Log::SetEcho(false);
    engine.RegisterScene("S", [](Scene&) {});
    scene = engine.LoadSceneNow("S");
    obj = engine.CreateObjectIn(*scene, "host");
    host = obj->AddComponent<LifetimeHost>();
  }
  Engine engine{EngineOptions{}};
  Scene* scene = nullptr;
  Object* obj = nullptr;
  LifetimeHost* host = nullptr;
};

// It has no wait, so a start would run it to its end; a counter still at 0 therefore proves that
// the body was never entered.
Routine EndsAtOnce(int* ran) {
  ++*ran;
  co_return;
}

// Counts before it waits, so merely being started already leaves a 1. It has no exit of its own
// and ends only when something outside ends it.
Routine Forever(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await NextFrame{};
  }
}

// The owner goes away (or stops being active) while its routine runs; the
// routine then meets a wait that would not suspend. It must end there.
TEST_F(RoutineLifetimeTest, AWaitThatDoesNotSuspendEndsARoutineWhoseOwnerIsGone) {
  struct Case {
    const char* name;
    std::function<void(RoutineLifetimeTest&)> loseOwner;
    int wait;  // 0: WaitSeconds{0}, 1: WaitSeconds{-1}, 2: WaitUntil already true, 3: a child that ends at once
  };
  const std::vector<Case> cases = {
      {"destroyed, zero seconds", [](RoutineLifetimeTest& t) { t.engine.Destroy(t.obj); }, 0},
      {"destroyed, negative seconds", [](RoutineLifetimeTest& t) { t.engine.Destroy(t.obj); }, 1},
      {"destroyed, condition already true", [](RoutineLifetimeTest& t) { t.engine.Destroy(t.obj); }, 2},
      {"destroyed, child ends at once", [](RoutineLifetimeTest& t) { t.engine.Destroy(t.obj); }, 3},
      {"component destroyed, zero seconds", [](RoutineLifetimeTest& t) { t.engine.Destroy(t.host); }, 0},
      {"deactivated, zero seconds", [](RoutineLifetimeTest& t) { t.obj->SetActive(false); }, 0},
      {"parent deactivated, condition true",
       [](RoutineLifetimeTest& t) { t.obj->parent()->SetActive(false); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object* parent = engine.CreateObjectIn(*scene, "parent");
    // The cases reach their victim through the fixture's members, so each pass points obj and host
    // at a fresh pair and leaves the host made in SetUp alone.
    obj = engine.CreateObject("host", parent);
    host = obj->AddComponent<LifetimeHost>();
    int after = 0, childRan = 0;
    // A coroutine lambda reads its captures through the lambda object, so body has to stay in
    // scope for as long as the routine may run. The case is passed by reference and lives in the
    // vector, which outlasts the loop.
    auto body = [&](const Case& k) -> Routine {
      // This wait lets StartRoutine return first, so the owner is lost during a later resume, from
      // inside the routine itself.
      co_await NextFrame{};
      k.loseOwner(*this);
      switch (k.wait) {
        case 0: co_await WaitSeconds{0}; break;
        case 1: co_await WaitSeconds{-1}; break;
        case 2: co_await WaitUntil{[] { return true; }}; break;
        default: co_await EndsAtOnce(&childRan); break;
      }
      // Two counts tell the failures apart: 1 would mean the routine got past the immediate wait
      // and ended only at the following NextFrame, 2 that it was never ended. The rule asks for 0.
      ++after;
      co_await NextFrame{};
      ++after;
    };
    RoutineRef r = host->StartRoutine(body(c));
    engine.Advance(0.2);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(childRan, 0) << "a child is never started for an owner that is gone";
    EXPECT_FALSE(r.Running());
    // Not running is not enough: the scheduler must also have dropped its entry.
    EXPECT_EQ(engine.scheduler().Count(), 0u);
    // Takes along the hosts that a case only deactivated, so the next pass starts without them.
    engine.Destroy(parent);
    engine.Step(0.02);
  }
}

TEST_F(RoutineLifetimeTest, AChildAwaitedAfterTheOwnerDestroyedItselfNeverRuns) {
  int childTicks = 0, after = 0;
  auto body = [&]() -> Routine {
    co_await NextFrame{};
    // The routine is executing while its owner goes, so control comes back here and the next
    // co_await is the first place where it can be ended.
    engine.Destroy(obj);
    co_await Forever(&childTicks);  // would run on freed memory on later frames
    ++after;
  };
  host->StartRoutine(body());
  engine.Advance(0.5);
  EXPECT_EQ(childTicks, 0);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(engine.scheduler().Count(), 0u);
}

TEST_F(RoutineLifetimeTest, AChildStartedBeforeTheOwnerGoesEndsWithIt) {
  int childTicks = 0, after = 0;
  auto child = [&]() -> Routine {
    ++childTicks;
    co_await NextFrame{};
    engine.Destroy(obj);  // the child destroys the owner of both
    co_await WaitSeconds{0};
    ++childTicks;
  };
  auto parent = [&]() -> Routine {
    co_await child();
    ++after;
  };
  host->StartRoutine(parent());
  engine.Advance(0.3);
  // The one tick dates from the start, before the destroy. A 2 would mean the child got past its
  // zero wait, and an after of 1 that the child's end resumed the parent.
  EXPECT_EQ(childTicks, 1);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(engine.scheduler().Count(), 0u);
}

// Destroying a component never runs game code of its routines from inside
// the destroy: a routine awaiting a routine of the same owner ends with it,
// and one of another owner goes on at the next frame.
TEST_F(RoutineLifetimeTest, DestroyNeverResumesAWaitingRoutine) {
  Object* other = engine.CreateObjectIn(*scene, "other");
  auto* otherHost = other->AddComponent<LifetimeHost>();
  bool insideDestroy = false;
  // The flag stays set until the test clears it, so a routine resumed after this hook but still
  // within Destroy is labelled as well.
  host->onDestroy = [&] { insideDestroy = true; };
  std::vector<std::string> ran;
  int ticks = 0;
  // This routine never finishes by itself, so the two that await it can be released only by the
  // destruction of its owner.
  RoutineRef inner = host->StartRoutine(Forever(&ticks));
  auto sameOwner = [&]() -> Routine {
    co_await inner;
    ran.push_back(insideDestroy ? "same owner, inside destroy" : "same owner");
  };
  auto otherOwner = [&]() -> Routine {
    co_await inner;
    ran.push_back(insideDestroy ? "other owner, inside destroy" : "other owner");
  };
  host->StartRoutine(sameOwner());
  otherHost->StartRoutine(otherOwner());
  engine.Step(0.02);
  EXPECT_TRUE(ran.empty());

  engine.Destroy(obj);
  EXPECT_TRUE(ran.empty()) << "nothing resumed inside Destroy";
  insideDestroy = false;
  engine.Step(0.02);
  // The plain label shows that the other owner's routine was resumed by the step, and the missing
  // entry that the same owner's routine ended without going on.
  EXPECT_EQ(ran, (std::vector<std::string>{"other owner"}));
}

TEST_F(RoutineLifetimeTest, StoppingARoutineFromInsideItselfEndsItAtItsNextWait) {
  int after = 0;
  // Captured by reference and filled in only when StartRoutine returns. The body's first NextFrame
  // guarantees that this has happened before StopRoutine reads it.
  RoutineRef self;
  auto body = [&]() -> Routine {
    co_await NextFrame{};
    host->StopRoutine(self);
    co_await WaitSeconds{0};
    ++after;
  };
  self = host->StartRoutine(body());
  engine.Advance(0.2);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(self.Running());
}

TEST_F(RoutineLifetimeTest, RoutinesOfInactiveOrDestroyedOwnersAreRefusedAtStart) {
  int ran = 0;
  obj->SetActive(false);
  EXPECT_FALSE(host->StartRoutine(EndsAtOnce(&ran)).State().lock());
  // Asks the scheduler directly as well, so the refusal does not depend on going through the
  // component.
  EXPECT_FALSE(engine.scheduler().Start(host, EndsAtOnce(&ran)).State().lock());
  obj->SetActive(true);
  Object* tmpl = engine.CreateTemplate("template");
  auto* onTemplate = tmpl->AddComponent<LifetimeHost>();
  // Nobody deactivated this object: being part of a template is reason enough to refuse.
  EXPECT_FALSE(engine.scheduler().Start(onTemplate, EndsAtOnce(&ran)).State().lock());
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(Log::Contains("Routine not started"));
  // The refusal does not stick to the owner. Once active again it can start routines, and this one
  // finishes inside the call, without a step.
  host->StartRoutine(EndsAtOnce(&ran));
  EXPECT_EQ(ran, 1);
}

}  // namespace
