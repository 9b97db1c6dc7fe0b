// The resolver behind the libraries that load on first use (see lazy_libraries.cmake). Each
// function of such a library is a stub in the executable that jumps through a slot; the slot
// starts at a thunk that calls here, which opens the library, looks the function up, writes the
// slot and returns the function for the thunk to jump to. Later calls are one indirect jump.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

/// One library's table, laid out by the generated assembly.
struct LazyLibrary {
  const char* soname;
  const char* const* names;
  void** slots;
  uint64_t count;
  void* handle;
};

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

}  // namespace

extern "C" __attribute__((visibility("hidden"))) void* vellaby_lazy_resolve(LazyLibrary* lib, uint32_t index) {
  std::lock_guard lock(Lock());
  if (!lib->handle) {
    lib->handle = dlopen(lib->soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib->handle) {
      // What the loader would have said at start-up had the library been linked as usual.
      std::fprintf(stderr, "error while loading shared libraries: %s\n", dlerror());
      std::abort();
    }
  }
  void* f = dlsym(lib->handle, lib->names[index]);
  if (!f) {
    std::fprintf(stderr, "symbol lookup error: %s: undefined symbol: %s\n", lib->soname, lib->names[index]);
    std::abort();
  }
  __atomic_store_n(&lib->slots[index], f, __ATOMIC_RELEASE);
  return f;
}

/// Whether a library that loads on first use has been opened in this process.
extern "C" __attribute__((visibility("hidden"))) int vellaby_lazy_loaded(const LazyLibrary* lib) {
  std::lock_guard lock(Lock());
  return lib->handle != nullptr;
}
