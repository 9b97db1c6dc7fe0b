/*
 * Runs coroutines as routines tied to a component and resumes them as frames pass. Start moves a
 * coroutine into a heap-held entry and runs it to its first wait; the wait stores itself in the
 * entry, Arm works out when it is due, and Tick or TickEndOfFrame resumes it. Nested routines
 * share the entry of the outermost one, and `current` marks the one to resume. Stopping marks an
 * entry dead, and Compact erases it later, so that a pass over the entries keeps its indices.
 */
#include "platform/core/routine.h"

#include <algorithm>
#include <exception>

#include "platform/core/clock.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace vellaby {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = std::exchange(o.h_, {});
  }
  return *this;
}

// An awaited routine lives in the frame of the one awaiting it, so destroying the outermost frame
// also destroys the nested ones.
Routine::~Routine() {
  if (h_) h_.destroy();
}

// Passes control straight back to the awaiting routine and makes it current again. After a
// failure, or at the outermost level, the no-op handle returns to Resume instead, so an awaiting
// routine does not continue past a failed child.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  RoutineEntry* e = p.entry;
  if (p.continuation && e && !e->failed) {
    e->current = p.continuation;
    return p.continuation;
  }
  return std::noop_coroutine();
}

// Ends the exception here, so it reaches neither the awaiting routine nor the scheduler. The
// `failed` mark makes Resume drop the whole chain.
void Routine::promise_type::unhandled_exception() {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& ex) {
    what = ex.what();
  } catch (...) {
  }
  std::string host = "?";
  if (entry) {
    entry->failed = true;
    if (auto* c = static_cast<Component*>(Object::Resolve(entry->host)))
      host = fmt::format("{} on '{}'", c->TypeName(), c->name());
  }
  Log::Error("routine of {} stopped by an exception: {}", host, what);
}

// The child takes over the entry, so its waits are armed there too. Returning its handle starts it
// at once, without losing a frame.
std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  RoutineEntry* e = parent.promise().entry;
  child.promise().entry = e;
  child.promise().continuation = parent;
  if (e) e->current = child;
  return child;
}

void RoutineWait::await_suspend(Routine::Handle h) noexcept {
  RoutineEntry* e = h.promise().entry;
  if (!e) return;
  e->wait = std::move(*this);
  if (e->scheduler) e->scheduler->Arm(*e);
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

// In frame 10 at time 2.0, WaitSeconds(0.5) gives until 2.5 and readyFrame 11, so even a wait of 0
// seconds skips to the next frame. Only EndOfFrame may be due in the current one.
void RoutineScheduler::Arm(RoutineEntry& e) {
  e.readyFrame = clock_.frameCount() + 1;
  switch (e.wait.kind) {
    case WaitKind::GameTime: e.until = clock_.time() + e.wait.seconds; break;
    case WaitKind::RealTime: e.until = clock_.unscaledTime() + e.wait.seconds; break;
    case WaitKind::EndOfFrame: e.readyFrame = clock_.frameCount(); break;
    default: break;
  }
}

// The two phases never serve the same wait: the end-of-frame pass takes EndOfFrame only, the
// normal pass refuses it. An empty predicate counts as fulfilled.
bool RoutineScheduler::Ready(const RoutineEntry& e, bool endOfFrame) const {
  constexpr double kSlack = 1e-6;  // sums of frame steps land a rounding error short
  if (endOfFrame) return e.wait.kind == WaitKind::EndOfFrame && clock_.frameCount() >= e.readyFrame;
  if (clock_.frameCount() < e.readyFrame) return false;
  switch (e.wait.kind) {
    case WaitKind::GameTime: return clock_.time() + kSlack >= e.until;
    case WaitKind::RealTime: return clock_.unscaledTime() + kSlack >= e.until;
    case WaitKind::NextFrame: return true;
    case WaitKind::Until: return !e.wait.predicate || e.wait.predicate();
    case WaitKind::EndOfFrame:
    case WaitKind::None: return false;
  }
  return false;
}

RoutineId RoutineScheduler::Start(Component* host, Routine routine) {
  if (!routine.h_) return 0;
  auto entry = std::make_unique<RoutineEntry>();
  RoutineEntry& e = *entry;
  e.id = nextId_++;
  e.host = host->Handle();
  e.top = routine.Release();
  e.current = e.top;
  e.scheduler = this;
  // Must be set before the first Resume, since waits and nested routines find the scheduler
  // through it.
  e.top.promise().entry = &e;
  entries_.push_back(std::move(entry));
  RoutineId id = e.id;
  Resume(e);
  // Resume may have run other routines' starts that grew entries_; `e` is heap-held and stable.
  if (e.dead || e.top.done()) {
    Kill(e);
    if (!ticking_) Compact();
    return 0;
  }
  return id;
}

void RoutineScheduler::Resume(RoutineEntry& e) {
  // Cleared first, because the coroutine stores its next wait while it runs.
  e.wait = {};
  e.running = true;
  e.current.resume();
  e.running = false;
  if (e.failed || e.top.done()) e.dead = true;
}

void RoutineScheduler::Kill(RoutineEntry& e) {
  e.dead = true;
  // A routine that stops its own host is still on the stack: it is destroyed once it yields.
  if (e.running) return;
  if (e.top) {
    e.top.destroy();
    e.top = {};
  }
}

// Ids start at 1, so the 0 that Start returns for an ended routine matches nothing.
void RoutineScheduler::Stop(RoutineId id) {
  for (auto& e : entries_)
    if (e->id == id) Kill(*e);
  if (!ticking_) Compact();
}

void RoutineScheduler::StopAll(HandleId host) {
  for (auto& e : entries_)
    if (e->host == host) Kill(*e);
  if (!ticking_) Compact();
}

void RoutineScheduler::Tick() {
  ++ticking_;
  const size_t n = entries_.size();  // routines started during the pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *entries_[i];
    if (e.dead) continue;
    auto* host = static_cast<Component*>(Object::Resolve(e.host));
    // An inactive host ends the routine for good; it does not pause it.
    if (!host || !host->gameObject() || !host->gameObject()->activeInHierarchy()) {
      Kill(e);
      continue;
    }
    if (Ready(e, false)) Resume(e);
    // Covers a routine that ended as well as one stopped during its own run, whose frame can be
    // destroyed now that it has yielded.
    if (e.dead) Kill(e);
  }
  --ticking_;
  Compact();
}

void RoutineScheduler::TickEndOfFrame() {
  ++ticking_;
  // Each entry is visited once, so a routine that awaits EndOfFrame again during this pass resumes
  // in a later one.
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *entries_[i];
    if (e.dead || !Ready(e, true)) continue;
    auto* host = static_cast<Component*>(Object::Resolve(e.host));
    if (!host || !host->gameObject() || !host->gameObject()->activeInHierarchy()) {
      Kill(e);
      continue;
    }
    Resume(e);
    if (e.dead) Kill(e);
  }
  --ticking_;
  Compact();
}

// Frames go first, because an entry does not destroy its handle and erasing it alone would leak
// the frame. Running entries stay until a later call.
void RoutineScheduler::Compact() {
  for (auto& e : entries_)
    if (e->dead && !e->running && e->top) {
      e->top.destroy();
      e->top = {};
    }
  std::erase_if(entries_, [](const auto& e) { return e->dead && !e->running; });
}

void RoutineScheduler::Clear() {
  for (auto& e : entries_) Kill(*e);
  Compact();
}

// Dead entries may still await Compact, so the size of the list would count too many.
size_t RoutineScheduler::Count() const {
  return std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->dead; });
}

size_t RoutineScheduler::CountFor(HandleId host) const {
  return std::count_if(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return !e->dead && e->host == host; });
}

}  // namespace vellaby
