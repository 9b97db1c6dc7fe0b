#pragma once
// RunArena: a region of memory that one headless run of the game allocates from, so that the
// whole run (its engine, its objects, its physics world, its routines) can be copied out at a
// moment and copied back later at the same addresses: every run continued from the copy goes on
// exactly as the run did from that moment.
//
// While a RunArena::Active lives on a thread, every operator new of that thread and every
// allocation of the physics library comes from the arena; operator delete hands arena memory back
// to its arena when that arena is the thread's active one, and leaves it alone otherwise (the
// arena is dropped whole). Function-local statics initialised meanwhile, and whatever an
// ArenaPause covers (process-wide caches, the log), allocate on the ordinary heap.
//
// State a thread keeps for its engines (the current engine, the object handle table, the cast
// tables) is a RunLocal<T>: the active arena's own, so a copy of the arena carries it too.
//
// Under AddressSanitizer the arena is compiled out (RunArena::Supported() is false): the
// sanitizer's own heap checks every allocation, and runs are replayed instead of restored.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// No arenas under a sanitizer (it owns the allocator) nor in a page (one thread, and its C++
// runtime's guards are laid out otherwise): there the search replays every shot.
#if defined(__SANITIZE_ADDRESS__) || defined(__EMSCRIPTEN__)
#define VELLABY_RUN_ARENA 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define VELLABY_RUN_ARENA 0
#endif
#endif
#ifndef VELLABY_RUN_ARENA
#define VELLABY_RUN_ARENA 1
#endif

namespace vellaby {

class RunArena {
 public:
  /// Whether this build keeps runs in arenas at all.
  static bool Supported();
  /// A fresh, empty arena, or null when the build has none or every arena slot is taken.
  static std::unique_ptr<RunArena> Make();
  /// Gives the memory back; whatever still points into it faults from then on.
  ~RunArena();
  RunArena(const RunArena&) = delete;
  RunArena& operator=(const RunArena&) = delete;

  /// This thread allocates from `arena` while it lives (nests; the innermost wins).
  class Active {
   public:
    explicit Active(RunArena& arena);
    ~Active();
    Active(const Active&) = delete;
    Active& operator=(const Active&) = delete;

   private:
    RunArena* previous_;
    int pausedBefore_;
  };

  /// The arena's bytes at a moment, kept on the ordinary heap.
  class Image {
   public:
    size_t size() const { return size_; }
    explicit operator bool() const { return bytes_ != nullptr; }

   private:
    friend class RunArena;
    struct Free {
      void operator()(std::byte* p) const;
    };
    std::unique_ptr<std::byte[], Free> bytes_;
    size_t size_ = 0;
    const RunArena* of_ = nullptr;
  };
  /// Copies what is in use now. Not while a thread allocates from the arena in another run.
  Image Save() const;
  /// Puts `image` (saved from this arena) back: the arena is as it was when it was saved, and
  /// memory handed out since is gone. Memory past the image's end reads as zeros again, as it
  /// did the first time, so a run goes on bit for bit as it went on from the save.
  void Restore(const Image& image);
  /// Forgets everything: the arena is as made.
  void Reset();

  /// Bytes in use (the image size a Save would make) and the most ever in use.
  size_t used() const;
  size_t highWater() const { return highWater_; }
  bool Contains(const void* p) const;

  /// Mistakes of placement, counted over the process: frees of arena memory from a thread on
  /// which that arena is not active, and frees of ordinary memory while an arena is active and
  /// not paused (a run let go of memory it did not make, which a restore would free twice).
  struct Strays {
    uint64_t arenaFreedOutside = 0;
    uint64_t heapFreedInside = 0;
  };
  static Strays CountedStrays();

  // The allocator's entry points, for the replaced operators.
  void* Allocate(size_t bytes, size_t align);
  void Free(void* p);
  static RunArena* ActiveOnThisThread();
  static RunArena* Owning(const void* p);
  /// The slot of RunLocal `id` in this arena (null until made).
  void*& LocalSlot(uint32_t id);

 private:
  RunArena(std::byte* base, int slot);
  std::byte* base_;
  int slot_;
  size_t highWater_ = 0;
};

/// While it lives, this thread allocates on the ordinary heap even inside a run: for things
/// shared between runs (the log's sinks, process-wide caches) that must outlive any arena.
class ArenaPause {
 public:
  ArenaPause();
  ~ArenaPause();
  ArenaPause(const ArenaPause&) = delete;
  ArenaPause& operator=(const ArenaPause&) = delete;
};

namespace detail {
uint32_t NextRunLocalId();
/// The active arena's object for `id`, made there by `make` on first use; null when no arena is
/// active on this thread.
void* ActiveRunLocal(uint32_t id, void* (*make)());
}  // namespace detail

/// The T of the run this thread is in: the active arena's, or this thread's own outside arenas.
template <class T>
T& RunLocal() {
#if VELLABY_RUN_ARENA
  static const uint32_t id = detail::NextRunLocalId();
  if (void* p = detail::ActiveRunLocal(id, [] () -> void* { return new T(); })) return *static_cast<T*>(p);
#endif
  thread_local T own;
  return own;
}

}  // namespace vellaby
