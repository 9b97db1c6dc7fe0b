#pragma once
// Timed routines: C++20 coroutines hosted on a component.
//
//   Routine Blink() {
//     co_await WaitSeconds(0.5f);      // game time: stands still at time scale 0
//     co_await WaitRealSeconds(1.0f);  // real time
//     co_await NextFrame();
//     co_await EndOfFrame();
//     co_await WaitUntil([&] { return done; });
//     co_await Other();                // a nested routine, run to its end
//   }
//   StartRoutine(Blink());
//
// A routine ends with its host: deactivating or destroying the host's object drops it, and
// StopAllRoutines drops them on demand. Write routines as member functions or free functions
// taking their arguments by value; a capturing lambda's captures die before the routine resumes.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace vellaby {

class Component;
class Clock;
struct RoutineEntry;
using RoutineId = uint64_t;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineEntry* entry = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  ~Routine();

  /// Awaiting a routine runs it inside the awaiting one until it ends.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept {}
  };
  ChildAwaiter operator co_await() & noexcept { return {h_}; }
  ChildAwaiter operator co_await() && noexcept { return {h_}; }

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle h) : h_(h) {}
  Handle Release() { return std::exchange(h_, {}); }
  Handle h_;
};

enum class WaitKind { None, GameTime, RealTime, NextFrame, EndOfFrame, Until };

struct RoutineWait {
  WaitKind kind = WaitKind::None;
  double seconds = 0;
  std::function<bool()> predicate;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

/// Waits `seconds` of game time (scaled; stands still at time scale 0). Never resumes in the frame
/// it was started.
inline RoutineWait WaitSeconds(float seconds) { return {WaitKind::GameTime, seconds, {}}; }
/// Waits `seconds` of real time, whatever the time scale.
inline RoutineWait WaitRealSeconds(float seconds) { return {WaitKind::RealTime, seconds, {}}; }
/// Resumes in the routine phase of the next frame.
inline RoutineWait NextFrame() { return {WaitKind::NextFrame, 0, {}}; }
/// Resumes at the end of this frame, after rendering and before destruction and scene changes.
inline RoutineWait EndOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
/// Resumes in the first routine phase, from the next frame on, in which `pred` holds.
inline RoutineWait WaitUntil(std::function<bool()> pred) {
  return {WaitKind::Until, 0, std::move(pred)};
}

struct RoutineEntry {
  RoutineId id = 0;
  HandleId host;
  Routine::Handle top;
  std::coroutine_handle<> current;
  RoutineWait wait;
  double until = 0;
  uint64_t readyFrame = 0;
  bool running = false;
  bool dead = false;
  bool failed = false;
  class RoutineScheduler* scheduler = nullptr;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Runs the routine at once up to its first wait; 0 if it ended there.
  RoutineId Start(Component* host, Routine routine);
  void Stop(RoutineId id);
  void StopAll(HandleId host);
  /// Resumes routines whose wait is over (the routine phase of the frame).
  void Tick();
  /// Resumes routines waiting for the end of the frame.
  void TickEndOfFrame();
  /// Drops every routine (engine shutdown).
  void Clear();

  size_t Count() const;
  size_t CountFor(HandleId host) const;

 private:
  friend struct RoutineWait;
  void Arm(RoutineEntry& e);
  bool Ready(const RoutineEntry& e, bool endOfFrame) const;
  void Resume(RoutineEntry& e);
  void Kill(RoutineEntry& e);
  void Compact();

  const Clock& clock_;
  std::vector<std::unique_ptr<RoutineEntry>> entries_;
  RoutineId nextId_ = 1;
  int ticking_ = 0;
};

}  // namespace vellaby
