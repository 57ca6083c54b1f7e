#pragma once
// Routines: cooperative sequences written as C++20 coroutines and owned by a
// component. A routine runs at once up to its first wait, is resumed by the
// frame loop, and is never resumed again once its owner is destroyed or
// deactivated, or once it is stopped.
//
// One rule decides whether a routine may run (Scheduler::MayRun): it is
// checked when a routine starts, before every resume, and at every wait,
// including waits that do not suspend. A routine that fails it at a wait
// ends there; one that fails it before a resume is ended without running.
//
//   Routine Blink() {
//     co_await WaitSeconds{0.25f};
//     co_await NextFrame{};
//     co_await WaitUntil{[&] { return ready; }};
//     co_await Other();          // runs Other() and waits for its end
//   }
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/ref.h"

namespace platform {

class Component;
class Scheduler;

enum class WaitKind { None, Seconds, Frame, EndOfFrame, FixedTick, Until, Routine };

struct RoutineState {
  std::coroutine_handle<> handle;
  Component* owner = nullptr;
  std::weak_ptr<Lifetime> ownerLife;  // expires when the owner is destroyed
  Scheduler* scheduler = nullptr;
  uint64_t seq = 0;
  WaitKind wait = WaitKind::None;
  double wakeTime = 0;
  uint64_t wakeFrame = 0;
  std::function<bool()> until;
  std::vector<std::weak_ptr<RoutineState>> waiters;
  uint64_t resumes = 0;
  bool running = false;
  bool done = false;
  bool stopRequested = false;
  bool halted = false;  // suspended at a wait it may not pass
};

// A weak handle to a started routine.
class RoutineRef {
 public:
  RoutineRef() = default;
  explicit RoutineRef(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool Running() const {
    auto s = state_.lock();
    return s && !s->done;
  }
  explicit operator bool() const { return Running(); }
  const std::weak_ptr<RoutineState>& State() const { return state_; }

 private:
  std::weak_ptr<RoutineState> state_;
};

struct WaitSeconds {
  float seconds;
};
struct NextFrame {};
struct EndOfFrame {};
struct FixedTick {};
// Waits until predicate() holds. The awaitable must be trivially
// destructible: GCC 12 destroys non-trivial temporaries of a co_await
// expression twice. So a lambda written in place may capture only by
// reference or trivially copyable values (pointers, numbers); a predicate
// owning more (a shared_ptr, a string) is named first and passed by name:
//   auto ready = [p] { return p->done; };  co_await WaitUntil{ready};
template <class F>
struct WaitUntil {
  F predicate;  // a callable, or a reference to a named one
};
template <class F>
WaitUntil(F&) -> WaitUntil<F&>;
template <class F>
WaitUntil(F&&) -> WaitUntil<F>;

class Routine;

namespace detail {
struct WaitAwaiter {
  std::shared_ptr<RoutineState> state;
  bool ready;
  bool await_ready() const noexcept { return ready; }
  void await_suspend(std::coroutine_handle<>) const noexcept {}
  void await_resume() const noexcept {}
};
struct RoutineAwaiter {
  std::shared_ptr<RoutineState> waiter;
  std::shared_ptr<RoutineState> target;
  bool halt = false;  // the waiter may not run on: suspend so it can be ended
  bool await_ready() const noexcept { return !halt && (!target || target->done); }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}
};
}  // namespace detail

class Routine {
 public:
  struct promise_type {
    std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
    Routine get_return_object() {
      state->handle = std::coroutine_handle<promise_type>::from_promise(*this);
      return Routine(state);
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    detail::WaitAwaiter await_transform(WaitSeconds w);
    detail::WaitAwaiter await_transform(NextFrame);
    detail::WaitAwaiter await_transform(EndOfFrame);
    detail::WaitAwaiter await_transform(FixedTick);
    template <class F>
    detail::WaitAwaiter await_transform(WaitUntil<F> w) {
      static_assert(std::is_trivially_destructible_v<WaitUntil<F>>,
                    "name a predicate that owns resources and pass it by name (see WaitUntil)");
      if (!MayGoOn()) return Halt();
      if constexpr (std::is_reference_v<F>) {
        return WaitOn(std::function<bool()>(std::ref(w.predicate)));
      } else {
        return WaitOn(std::function<bool()>(w.predicate));
      }
    }
    detail::WaitAwaiter WaitOn(std::function<bool()> predicate);
    bool MayGoOn() const;        // false: this wait ends the routine
    detail::WaitAwaiter Halt();  // suspends for good; the scheduler ends it
    detail::RoutineAwaiter await_transform(Routine child);
    detail::RoutineAwaiter await_transform(RoutineRef started);
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : state_(std::move(o.state_)) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();  // destroys a routine that was never started

  // Hands the coroutine over to whoever starts it.
  std::shared_ptr<RoutineState> Release() { return std::move(state_); }

 private:
  explicit Routine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  std::shared_ptr<RoutineState> state_;
};

// Keeps every live routine and resumes them in start order.
class Scheduler {
 public:
  ~Scheduler();
  // Starts r for owner (null: no owner) and runs it to its first wait. A
  // routine whose owner may not run routines is destroyed unstarted.
  RoutineRef Start(Component* owner, Routine r);
  void Stop(const RoutineRef& r);
  void StopOwnedBy(const Component* owner);

  // The one rule: a routine may start, resume and go on past a wait only
  // while it is not stopped and its owner (if any) is alive and active in
  // the hierarchy.
  static bool OwnerMayRun(const Component* owner, const std::weak_ptr<Lifetime>& ownerLife);
  static bool MayRun(const RoutineState& s);

  // Frame phases.
  void BeginFrame(uint64_t frame, double now) { frame_ = frame; now_ = now; }
  void RunFrameWaits();   // seconds, next frame, until
  void RunEndOfFrame();
  void RunFixedTick();

  uint64_t Frame() const { return frame_; }
  double Now() const { return now_; }
  size_t Count() const { return routines_.size(); }
  // Earliest wake time of a seconds wait, or a negative value when some
  // routine must run next frame regardless of time.
  double NextWake() const;

  void Resume(const std::shared_ptr<RoutineState>& s);

 private:
  template <class Pred>
  void RunWhere(Pred pred);
  // Ends s and frees its frame. Routines awaiting it go on at once when it
  // ran to its end, and on the next frame when it was stopped (never inside
  // the stop, which may be a destroy or a deactivation).
  void Finish(const std::shared_ptr<RoutineState>& s, bool completed);
  void Compact();

  std::vector<std::shared_ptr<RoutineState>> routines_;
  uint64_t nextSeq_ = 1;
  uint64_t frame_ = 0;
  double now_ = 0;
  int depth_ = 0;
};

}  // namespace platform
