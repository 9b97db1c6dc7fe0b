#pragma once
// ScopedInstall: the undo of one thing the boot put in place (a provider installed on the engine,
// the preference store attached, a backend set), run when the holder goes. The boot keeps one per
// install, declared in the order things are set up, so whichever `return` ends the run, what was
// installed is undone, last installed first, while what it points at is still alive.

#include <functional>
#include <utility>

#include "platform/core/log.h"

namespace vellaby {

class ScopedInstall {
 public:
  ScopedInstall() = default;
  /// `undo` runs once: at Undo(), or when this goes.
  explicit ScopedInstall(std::function<void()> undo) : undo_(std::move(undo)) {}
  ScopedInstall(ScopedInstall&& other) noexcept : undo_(std::exchange(other.undo_, nullptr)) {}
  ScopedInstall& operator=(ScopedInstall&& other) noexcept {
    if (this != &other) {
      Release();
      undo_ = std::exchange(other.undo_, nullptr);
    }
    return *this;
  }
  ScopedInstall(const ScopedInstall&) = delete;
  ScopedInstall& operator=(const ScopedInstall&) = delete;
  ~ScopedInstall() { Release(); }

  /// Undoes now; an undo that throws reaches the caller, which a scope exit could not allow.
  void Undo() {
    if (auto undo = std::exchange(undo_, nullptr)) undo();
  }
  bool armed() const { return static_cast<bool>(undo_); }

 private:
  // A destructor may run while an exception unwinds, so a throwing undo is only logged here.
  void Release() noexcept {
    try {
      Undo();
    } catch (const std::exception& e) {
      Log::Error("undoing a boot step threw: {}", e.what());
    }
  }

  std::function<void()> undo_;
};

/// Installs `provider` as the current engine's `Service` (Service::Install) until the result goes.
template <class Service>
[[nodiscard]] ScopedInstall InstallScoped(Service* provider) {
  Service::Install(provider);
  return ScopedInstall([] { Service::Install(nullptr); });
}

}  // namespace vellaby
