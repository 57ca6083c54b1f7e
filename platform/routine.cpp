/*
 * Drives coroutines through their waits. A co_await that has to wait becomes a record in the
 * shared RoutineState (wait kind, wake time or frame, predicate) plus a suspension; the
 * scheduler's passes later pick the records that are due and resume them. Scheduler::Start takes
 * the coroutine over from its Routine, and from then on the scheduler frees its frame and releases
 * the routines waiting on it. BeginFrame sets the clock that waits and passes compare against, so
 * it has to come before a frame's passes.
 */
#include "platform/routine.h"

#include <algorithm>
#include <exception>

#include "platform/log.h"
#include "platform/object.h"

namespace platform {

namespace {
detail::WaitAwaiter Suspend(const std::shared_ptr<RoutineState>& s, WaitKind kind) {
  s->wait = kind;
  return {s, false};
}
}  // namespace

// Rethrows to reach the message of a std::exception. Once this returns, the coroutine goes to its
// final suspend point, so Resume finishes it as completed and its waiters go on at once.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Exception(std::string("Unhandled exception in routine: ") + e.what(), "");
  } catch (...) {
    Log::Exception("Unhandled exception in routine", "");
  }
}

bool Routine::promise_type::MayGoOn() const { return !state->scheduler || Scheduler::MayRun(*state); }

detail::WaitAwaiter Routine::promise_type::Halt() {
  // Makes MayRun false, so Resume ends the routine as soon as this suspension hands control back
  // to it.
  state->halted = true;
  return Suspend(state, WaitKind::None);
}

detail::WaitAwaiter Routine::promise_type::await_transform(WaitSeconds w) {
  if (!MayGoOn()) return Halt();
  // A zero, negative or NaN delay passes without suspending, in the same frame.
  if (!(w.seconds > 0) || !state->scheduler) return {state, true};
  state->wakeTime = state->scheduler->Now() + w.seconds;
  // However short the delay, the routine cannot wake in the frame that began the wait.
  state->wakeFrame = state->scheduler->Frame() + 1;
  return Suspend(state, WaitKind::Seconds);
}

detail::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
  if (!MayGoOn()) return Halt();
  state->wakeFrame = state->scheduler ? state->scheduler->Frame() + 1 : 0;
  return Suspend(state, WaitKind::Frame);
}

detail::WaitAwaiter Routine::promise_type::await_transform(EndOfFrame) {
  if (!MayGoOn()) return Halt();
  // The current frame, not the next: a wait begun in frame 7 ends in that frame's RunEndOfFrame,
  // unless a routine resumed by that pass begins it, as the due list is already made.
  state->wakeFrame = state->scheduler ? state->scheduler->Frame() : 0;
  return Suspend(state, WaitKind::EndOfFrame);
}

detail::WaitAwaiter Routine::promise_type::await_transform(FixedTick) {
  if (!MayGoOn()) return Halt();
  return Suspend(state, WaitKind::FixedTick);
}

detail::WaitAwaiter Routine::promise_type::WaitOn(std::function<bool()> predicate) {
  if (!MayGoOn()) return Halt();
  if (!predicate || predicate()) return {state, true};
  state->until = std::move(predicate);
  state->wakeFrame = state->scheduler ? state->scheduler->Frame() + 1 : 0;
  return Suspend(state, WaitKind::Until);
}

detail::RoutineAwaiter Routine::promise_type::await_transform(Routine child) {
  if (!state->scheduler) return {state, nullptr};
  if (!MayGoOn()) {
    Halt();
    return {state, nullptr, true};  // the child is never started
  }
  // Start runs the child to its first wait before returning. That may stop this routine or end the
  // child, so the other overload checks for both.
  RoutineRef started = state->scheduler->Start(state->owner, std::move(child));
  return await_transform(started);
}

detail::RoutineAwaiter Routine::promise_type::await_transform(RoutineRef started) {
  if (!MayGoOn()) {
    Halt();
    return {state, nullptr, true};
  }
  auto target = started.State().lock();
  if (!target || target->done) return {state, nullptr};
  // No frame pass picks a Routine wait; the target's Finish releases the waiter through this list.
  target->waiters.push_back(state);
  state->wait = WaitKind::Routine;
  return {state, target};
}

void detail::RoutineAwaiter::await_suspend(std::coroutine_handle<>) const noexcept {}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    // Running the destructor first frees a coroutine held here that was never started.
    this->~Routine();
    new (this) Routine(std::move(o));
  }
  return *this;
}

Routine::~Routine() {
  // A routine that was made but never started still owns its frame.
  if (state_ && !state_->scheduler && state_->handle) {
    state_->handle.destroy();
    state_->handle = nullptr;
    state_->done = true;
  }
}

Scheduler::~Scheduler() {
  for (auto& s : routines_) {
    if (!s->done && s->handle) {
      s->done = true;
      s->handle.destroy();
      s->handle = nullptr;
    }
  }
}

bool Scheduler::OwnerMayRun(const Component* owner, const std::weak_ptr<Lifetime>& ownerLife) {
  if (!owner) return true;
  // The lifetime token is checked first: once it has expired the owner may
  // already be freed.
  if (ownerLife.expired() || owner->destroyed()) return false;
  return owner->object().activeInHierarchy();
}

bool Scheduler::MayRun(const RoutineState& s) {
  return !s.done && !s.stopRequested && !s.halted && OwnerMayRun(s.owner, s.ownerLife);
}

// After Release the Routine no longer frees the frame, so a refused start has to destroy it here.
// The returned reference may already be finished if the body never had to wait.
RoutineRef Scheduler::Start(Component* owner, Routine r) {
  auto s = r.Release();
  if (!s || !s->handle || s->done) return {};
  s->owner = owner;
  if (owner) s->ownerLife = owner->LifeToken();
  s->scheduler = this;
  if (!MayRun(*s)) {
    s->done = true;
    s->handle.destroy();
    s->handle = nullptr;
    return {};
  }
  s->seq = nextSeq_++;
  routines_.push_back(s);
  Resume(s);
  return RoutineRef(s);
}

void Scheduler::Resume(const std::shared_ptr<RoutineState>& s) {
  if (s->done || s->running || !s->handle) return;
  if (!MayRun(*s)) return Finish(s, false);
  s->wait = WaitKind::None;
  s->until = nullptr;
  s->running = true;
  ++s->resumes;
  // Nonzero while a routine body is on the stack, which keeps Compact from erasing entries.
  ++depth_;
  s->handle.resume();
  --depth_;
  s->running = false;
  if (s->handle.done()) {
    Finish(s, true);
  } else if (!MayRun(*s)) {
    Finish(s, false);
  }
}

void Scheduler::Finish(const std::shared_ptr<RoutineState>& s, bool completed) {
  if (s->done) return;
  // Set before the frame is destroyed: destructors of its locals may call back into the scheduler,
  // and must find this routine ended.
  s->done = true;
  s->until = nullptr;
  if (s->handle) {
    auto h = s->handle;
    s->handle = nullptr;
    h.destroy();
  }
  auto waiters = std::move(s->waiters);
  for (auto& w : waiters) {
    auto ws = w.lock();
    if (!ws || ws->done || ws->wait != WaitKind::Routine) continue;
    if (completed) {
      Resume(ws);
    } else {
      ws->wait = WaitKind::Frame;
      ws->wakeFrame = frame_ + 1;
    }
  }
}

void Scheduler::Stop(const RoutineRef& r) {
  auto s = r.State().lock();
  if (!s || s->done) return;
  if (s->running) {
    // A running coroutine must not be destroyed; Resume sees the flag once the body suspends.
    s->stopRequested = true;
  } else {
    Finish(s, false);
  }
}

void Scheduler::StopOwnedBy(const Component* owner) {
  // Destroying a frame can start routines and grow the vector, hence the index and the copied
  // pointer.
  for (size_t i = 0; i < routines_.size(); ++i) {
    auto s = routines_[i];
    if (s->owner == owner && !s->done) Stop(RoutineRef(s));
  }
}

template <class Pred>
void Scheduler::RunWhere(Pred pred) {
  const size_t n = routines_.size();
  // Pairs each due routine with its resume count. One collected at 3 that shows 4 on its turn has
  // already moved on, and resuming it again would cut its new wait short.
  std::vector<std::pair<std::shared_ptr<RoutineState>, uint64_t>> due;
  for (size_t i = 0; i < n; ++i) {
    auto& s = routines_[i];
    if (s->done || s->running) continue;
    // A due routine that may not run is ended by Resume instead. A wait
    // condition is game code that may read the owner: it is evaluated only
    // while the owner may run.
    if (s->wait == WaitKind::Until && !MayRun(*s)) {
      due.emplace_back(s, s->resumes);
    } else if (pred(*s)) {
      due.emplace_back(s, s->resumes);
    }
  }
  // Skip routines that were resumed or stopped by an earlier one.
  for (auto& [s, resumes] : due) {
    if (!s->done && s->resumes == resumes) Resume(s);
  }
  Compact();
}

void Scheduler::RunFrameWaits() {
  RunWhere([this](RoutineState& s) {
    if (s.wakeFrame > frame_) return false;
    switch (s.wait) {
      case WaitKind::Frame: return true;
      case WaitKind::Seconds: return now_ + 1e-7 >= s.wakeTime;  // tolerate clock rounding
      case WaitKind::Until:
        try {
          return !s.until || s.until();
        } catch (...) {
          Log::Exception("Exception in a routine's wait condition", "");
          // A condition that throws counts as met, so the routine goes on instead of logging again
          // every frame.
          return true;
        }
      default: return false;
    }
  });
}

void Scheduler::RunEndOfFrame() {
  RunWhere([this](RoutineState& s) { return s.wait == WaitKind::EndOfFrame && s.wakeFrame <= frame_; });
}

void Scheduler::RunFixedTick() {
  // With no frame check, each call resumes the waiting routines once, even several times in one
  // frame.
  RunWhere([](RoutineState& s) { return s.wait == WaitKind::FixedTick; });
}

void Scheduler::Compact() {
  if (depth_ > 0) return;
  std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->done; });
}

double Scheduler::NextWake() const {
  // Stays 1e300 when nothing is timed. Sleepers due at 12.5 and 14 give 12.5; one Frame wait among
  // them gives -1.
  double next = 1e300;
  for (auto& s : routines_) {
    if (s->done) continue;
    switch (s->wait) {
      case WaitKind::Seconds: next = std::min(next, s->wakeTime); break;
      case WaitKind::Frame:
      case WaitKind::EndOfFrame:
      case WaitKind::FixedTick:
      case WaitKind::Until: return -1;
      default: break;
    }
  }
  return next;
}

}  // namespace platform
