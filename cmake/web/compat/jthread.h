// std::jthread for the browser build, whose standard library has none yet. Included ahead of the
// sources that use it (cmake/web.cmake names them).
#pragma once

#include <functional>
#include <utility>
#include <version>

namespace std {

#if !defined(__cpp_lib_jthread)
// The page has no threads: a jthread runs its function to the end where it is made, so work
// split over a pool is done in turn on the caller's thread, with the same results.
class jthread {
 public:
  jthread() noexcept = default;
  template <class F, class... Args>
  explicit jthread(F&& f, Args&&... args) {
    std::invoke(std::forward<F>(f), std::forward<Args>(args)...);
  }
  jthread(jthread&&) noexcept = default;
  jthread& operator=(jthread&&) noexcept = default;
  bool joinable() const noexcept { return false; }
  void join() {}
  void detach() {}
};
#endif

}  // namespace std
