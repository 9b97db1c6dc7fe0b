#include "platform/core/run_arena.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

// The physics library's allocation function, which this file defines in its place.
void* b2Alloc_Default(int size);

namespace vellaby {

void* ArenaB2Alloc(int size);

namespace {

// Every arena is a slot of one reservation, so that telling arena memory from the heap is a
// subtraction. The reservation costs address space only; pages are made on first touch.
constexpr size_t kArenaBytes = size_t(1) << 30;
constexpr int kSlots = 64;
constexpr size_t kPage = 4096;

std::atomic<std::byte*> g_region{nullptr};
std::atomic<RunArena*> g_arenas[kSlots];
std::mutex g_slotsMutex;
bool g_slotTaken[kSlots];
int g_nextSlot = 0;  // slots are handed out in turn, so a dropped arena stays unmapped a while

std::atomic<uint64_t> g_arenaFreedOutside{0};
std::atomic<uint64_t> g_heapFreedInside{0};

thread_local RunArena* t_active = nullptr;
thread_local int t_paused = 0;

// Size classes: 16-byte steps up to 512 bytes, then four steps per doubling.
constexpr uint32_t kSmallClasses = 32;
constexpr uint32_t kClasses = 128;
constexpr uint32_t kAlignedMark = 0xA11A;
constexpr uint32_t kLocals = 16;

uint32_t ClassOf(size_t n) {
  if (n <= 512) return n == 0 ? 1 : static_cast<uint32_t>((n + 15) >> 4);
  const int k = 63 - __builtin_clzll(n - 1);  // n in (2^k, 2^(k+1)]
  const size_t low = size_t(1) << k, step = low >> 2;
  const size_t i = (n - low + step - 1) / step;  // 1..4
  return kSmallClasses + static_cast<uint32_t>(k - 9) * 4 + static_cast<uint32_t>(i);
}

size_t SizeOfClass(uint32_t c) {
  if (c <= kSmallClasses) return size_t(c) << 4;
  const uint32_t k = (c - kSmallClasses - 1) / 4 + 9, i = (c - kSmallClasses - 1) % 4 + 1;
  return (size_t(1) << k) + i * ((size_t(1) << k) >> 2);
}

struct Prefix {
  uint32_t cls;
  uint32_t shift;  // for an over-aligned block: bytes back to the block's own start
  uint64_t unused;
};
static_assert(sizeof(Prefix) == 16);

// At the start of every arena, so that a copy of the arena carries its allocator too.
struct Header {
  size_t bump;
  void* free[kClasses];
  void* locals[kLocals];
};
constexpr size_t kHeaderBytes = (sizeof(Header) + 63) & ~size_t(63);

std::byte* Region() {
  std::byte* r = g_region.load(std::memory_order_acquire);
  if (r) return r;
  void* m = mmap(nullptr, kArenaBytes * kSlots, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  std::byte* expected = nullptr;
  if (!g_region.compare_exchange_strong(expected, static_cast<std::byte*>(m))) {
    munmap(m, kArenaBytes * kSlots);
    return expected;
  }
  return static_cast<std::byte*>(m);
}

/// Gives the pages of [from, to) back to the system (they read as zeros after) and zeroes the
/// partial pages at the edges.
void Zero(std::byte* from, std::byte* to) {
  if (to <= from) return;
  auto up = [](std::byte* p) {
    return reinterpret_cast<std::byte*>((reinterpret_cast<uintptr_t>(p) + kPage - 1) & ~(kPage - 1));
  };
  auto down = [](std::byte* p) {
    return reinterpret_cast<std::byte*>(reinterpret_cast<uintptr_t>(p) & ~(kPage - 1));
  };
  std::byte* a = up(from);
  std::byte* b = down(to);
  if (b - a >= static_cast<ptrdiff_t>(16 * kPage)) {
    std::memset(from, 0, static_cast<size_t>(a - from));
    madvise(a, static_cast<size_t>(b - a), MADV_DONTNEED);
    std::memset(b, 0, static_cast<size_t>(to - b));
  } else {
    std::memset(from, 0, static_cast<size_t>(to - from));
  }
}

#if VELLABY_RUN_ARENA
bool Interposed() {
  // The physics library and the C++ runtime are shared objects: they reach the arena only when
  // this executable's allocation functions are the ones the dynamic linker binds them to.
  void* alloc = dlsym(RTLD_DEFAULT, "_Z15b2Alloc_Defaulti");
  void* news = dlsym(RTLD_DEFAULT, "_Znwm");
  return news == reinterpret_cast<void*>(static_cast<void* (*)(size_t)>(&::operator new)) &&
         (alloc == nullptr || alloc == reinterpret_cast<void*>(&::b2Alloc_Default));
}
#endif

}  // namespace

bool RunArena::Supported() {
#if VELLABY_RUN_ARENA
  static const bool ok = Interposed() && Region() != nullptr;
  return ok;
#else
  return false;
#endif
}

std::unique_ptr<RunArena> RunArena::Make() {
  if (!Supported()) return nullptr;
  std::byte* region = Region();
  int slot = -1;
  {
    std::lock_guard lock(g_slotsMutex);
    for (int i = 0; i < kSlots && slot < 0; ++i) {
      const int s = (g_nextSlot + i) % kSlots;
      if (!g_slotTaken[s]) slot = s;
    }
    if (slot < 0) return nullptr;
    g_slotTaken[slot] = true;
    g_nextSlot = (slot + 1) % kSlots;
  }
  std::byte* base = region + kArenaBytes * static_cast<size_t>(slot);
  if (mprotect(base, kArenaBytes, PROT_READ | PROT_WRITE) != 0) {
    std::lock_guard lock(g_slotsMutex);
    g_slotTaken[slot] = false;
    return nullptr;
  }
  std::unique_ptr<RunArena> arena;
  {
    ArenaPause outside;
    arena.reset(new RunArena(base, slot));
  }
  g_arenas[slot].store(arena.get(), std::memory_order_release);
  return arena;
}

RunArena::RunArena(std::byte* base, int slot) : base_(base), slot_(slot) { Reset(); }

RunArena::~RunArena() {
  g_arenas[slot_].store(nullptr, std::memory_order_release);
  madvise(base_, std::max(highWater_, kHeaderBytes), MADV_DONTNEED);
  mprotect(base_, kArenaBytes, PROT_NONE);
  std::lock_guard lock(g_slotsMutex);
  g_slotTaken[slot_] = false;
}

void RunArena::Reset() {
  Zero(base_, base_ + std::max(highWater_, kHeaderBytes));
  auto* h = reinterpret_cast<Header*>(base_);
  h->bump = kHeaderBytes;
  highWater_ = kHeaderBytes;
}

size_t RunArena::used() const { return reinterpret_cast<const Header*>(base_)->bump; }

bool RunArena::Contains(const void* p) const {
  const auto* b = static_cast<const std::byte*>(p);
  return b >= base_ && b < base_ + kArenaBytes;
}

void* RunArena::Allocate(size_t n, size_t align) {
  if (align > 16) {
    auto* p = static_cast<std::byte*>(Allocate(n + align, 16));
    if (!p) return nullptr;
    auto* q = reinterpret_cast<std::byte*>((reinterpret_cast<uintptr_t>(p) + align - 1) & ~(uintptr_t(align) - 1));
    if (q != p) {
      auto* pre = reinterpret_cast<Prefix*>(q) - 1;
      pre->cls = kAlignedMark;
      pre->shift = static_cast<uint32_t>(q - p);
    }
    return q;
  }
  auto* h = reinterpret_cast<Header*>(base_);
  if (n > kArenaBytes) return nullptr;
  const uint32_t c = ClassOf(n);
  if (void* b = h->free[c]) {
    h->free[c] = *static_cast<void**>(b);
    return b;
  }
  const size_t need = sizeof(Prefix) + SizeOfClass(c);
  if (h->bump + need > kArenaBytes) return nullptr;
  auto* pre = reinterpret_cast<Prefix*>(base_ + h->bump);
  pre->cls = c;
  pre->shift = 0;
  h->bump += need;
  highWater_ = std::max(highWater_, h->bump);
  return pre + 1;
}

void RunArena::Free(void* p) {
  auto* pre = static_cast<Prefix*>(p) - 1;
  if (pre->cls == kAlignedMark) {
    p = static_cast<std::byte*>(p) - pre->shift;
    pre = static_cast<Prefix*>(p) - 1;
  }
  assert(pre->cls > 0 && pre->cls < kClasses);
  auto* h = reinterpret_cast<Header*>(base_);
  *static_cast<void**>(p) = h->free[pre->cls];
  h->free[pre->cls] = p;
}

void*& RunArena::LocalSlot(uint32_t id) {
  assert(id < kLocals);
  return reinterpret_cast<Header*>(base_)->locals[id];
}

void RunArena::Image::Free::operator()(std::byte* p) const { std::free(p); }

RunArena::Image RunArena::Save() const {
  Image img;
  img.size_ = used();
  img.bytes_.reset(static_cast<std::byte*>(std::malloc(img.size_)));
  if (!img.bytes_) throw std::bad_alloc();
  std::memcpy(img.bytes_.get(), base_, img.size_);
  img.of_ = this;
  return img;
}

void RunArena::Restore(const Image& image) {
  assert(image.of_ == this && "an image goes back into the arena it was saved from");
  std::memcpy(base_, image.bytes_.get(), image.size_);
  Zero(base_ + image.size_, base_ + highWater_);
  highWater_ = image.size_;
}

RunArena* RunArena::ActiveOnThisThread() { return t_active; }

RunArena* RunArena::Owning(const void* p) {
  std::byte* region = g_region.load(std::memory_order_relaxed);
  const auto* b = static_cast<const std::byte*>(p);
  if (!region || b < region || b >= region + kArenaBytes * kSlots) return nullptr;
  return g_arenas[static_cast<size_t>(b - region) / kArenaBytes].load(std::memory_order_acquire);
}

RunArena::Strays RunArena::CountedStrays() {
  return {g_arenaFreedOutside.load(), g_heapFreedInside.load()};
}

RunArena::Active::Active(RunArena& arena) : previous_(t_active), pausedBefore_(t_paused) {
  t_active = &arena;
  t_paused = 0;
}

RunArena::Active::~Active() {
  t_active = previous_;
  t_paused = pausedBefore_;
}

ArenaPause::ArenaPause() { ++t_paused; }
ArenaPause::~ArenaPause() { --t_paused; }

namespace detail {

uint32_t NextRunLocalId() {
  static std::atomic<uint32_t> next{0};
  const uint32_t id = next++;
  assert(id < kLocals && "more kinds of run-local state than an arena has room for");
  return id;
}

void* ActiveRunLocal(uint32_t id, void* (*make)()) {
  RunArena* a = t_active;
  if (!a) return nullptr;
  void*& slot = a->LocalSlot(id);
  if (!slot) {
    // Made in the arena even under a pause: it is the run's, and a copy must carry it.
    const int paused = t_paused;
    t_paused = 0;
    slot = make();
    t_paused = paused;
  }
  return slot;
}

}  // namespace detail

#if VELLABY_RUN_ARENA
namespace {

void* HeapAllocate(size_t n, size_t align) {
  if (align <= alignof(std::max_align_t)) return std::malloc(n ? n : 1);
  void* p = nullptr;
  return posix_memalign(&p, align, n ? n : 1) == 0 ? p : nullptr;
}

inline void* Allocate(size_t n, size_t align) {
  if (RunArena* a = t_active; a && t_paused == 0) return a->Allocate(n, align);
  return HeapAllocate(n, align);
}

inline void Release(void* p) {
  if (!p) return;
  const std::byte* region = g_region.load(std::memory_order_relaxed);
  const auto* b = static_cast<const std::byte*>(p);
  if (region && b >= region && b < region + kArenaBytes * kSlots) {
    // Arena memory goes back to its arena only from a thread running in it; otherwise (another
    // thread, no run, an arena already dropped) it is left to go with the arena.
    RunArena* owner = g_arenas[static_cast<size_t>(b - region) / kArenaBytes].load(std::memory_order_acquire);
    if (owner && owner == t_active) owner->Free(p);
    else g_arenaFreedOutside.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (t_active && t_paused == 0) g_heapFreedInside.fetch_add(1, std::memory_order_relaxed);
  std::free(p);
}

void* AllocateOrThrow(size_t n, size_t align) {
  void* p = Allocate(n, align);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* ArenaB2Alloc(int size) { return Allocate(static_cast<size_t>(std::max(size, 1)), 16); }
#else
void* ArenaB2Alloc(int size) { return std::malloc(static_cast<size_t>(std::max(size, 1))); }
#endif

}  // namespace vellaby

#if VELLABY_RUN_ARENA
// The physics library's allocation functions, bound in place of its own.
void b2Free_Default(void* mem);
void* b2Alloc_Default(int size) { return vellaby::ArenaB2Alloc(size); }
void b2Free_Default(void* mem) { vellaby::Release(mem); }

void* operator new(size_t n) { return vellaby::AllocateOrThrow(n, 16); }
void* operator new[](size_t n) { return vellaby::AllocateOrThrow(n, 16); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return vellaby::Allocate(n, 16); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return vellaby::Allocate(n, 16); }
void* operator new(size_t n, std::align_val_t a) { return vellaby::AllocateOrThrow(n, static_cast<size_t>(a)); }
void* operator new[](size_t n, std::align_val_t a) { return vellaby::AllocateOrThrow(n, static_cast<size_t>(a)); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return vellaby::Allocate(n, static_cast<size_t>(a));
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return vellaby::Allocate(n, static_cast<size_t>(a));
}
void operator delete(void* p) noexcept { vellaby::Release(p); }
void operator delete[](void* p) noexcept { vellaby::Release(p); }
void operator delete(void* p, size_t) noexcept { vellaby::Release(p); }
void operator delete[](void* p, size_t) noexcept { vellaby::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { vellaby::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { vellaby::Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { vellaby::Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { vellaby::Release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { vellaby::Release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { vellaby::Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { vellaby::Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { vellaby::Release(p); }

// A function-local static made during a run is the process's, not the run's: its
// initialisation allocates on the ordinary heap. The runtime's own guard does the locking.
namespace {
using GuardFn = int (*)(__cxxabiv1::__guard*);
using GuardDoneFn = void (*)(__cxxabiv1::__guard*);
// Looked up on first use without a static of their own (that would guard itself).
template <class F>
F Real(std::atomic<void*>& cache, const char* name) {
  void* f = cache.load(std::memory_order_relaxed);
  if (!f) {
    f = dlsym(RTLD_NEXT, name);
    cache.store(f, std::memory_order_relaxed);
  }
  return reinterpret_cast<F>(f);
}
std::atomic<void*> g_acquire{nullptr}, g_release{nullptr}, g_abort{nullptr};
GuardFn RealAcquire() { return Real<GuardFn>(g_acquire, "__cxa_guard_acquire"); }
GuardDoneFn RealRelease() { return Real<GuardDoneFn>(g_release, "__cxa_guard_release"); }
GuardDoneFn RealAbort() { return Real<GuardDoneFn>(g_abort, "__cxa_guard_abort"); }
}  // namespace

namespace __cxxabiv1 {
extern "C" int __cxa_guard_acquire(__guard* g) {
  const int first = RealAcquire()(g);
  if (first) ++vellaby::t_paused;
  return first;
}
extern "C" void __cxa_guard_release(__guard* g) noexcept {
  --vellaby::t_paused;
  RealRelease()(g);
}
extern "C" void __cxa_guard_abort(__guard* g) noexcept {
  --vellaby::t_paused;
  RealAbort()(g);
}
}  // namespace __cxxabiv1
#endif
