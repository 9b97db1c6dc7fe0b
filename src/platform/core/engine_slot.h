#pragma once
// EngineSlot<T>: one T per engine, for the small pieces of state a part keeps beside its objects
// (a hook another folder installed, a fixed clock, the current text table). Made empty on first
// use and gone with its engine, so two engines never see each other's, and no part keeps such
// state in a static.
//
// ProviderSlot<T, Standin>: the same for an outside service's provider. The engine holds a stand-in
// (offline, or one that does nothing) until the app installs a real provider, which it does not
// own; installing null goes back to the stand-in.

#include "platform/core/engine.h"

namespace vellaby {

template <class T>
class EngineSlot : public EngineSystem {
 public:
  explicit EngineSlot(Engine& /*engine*/) {}
  T value{};
};

/// The T of `engine`.
template <class T>
T& SlotOf(Engine& engine) {
  return engine.Service<EngineSlot<T>>().value;
}
/// The T of the current engine.
template <class T>
T& CurrentSlot() {
  return SlotOf<T>(Engine::Current());
}

template <class T, class Standin = T>
struct ProviderSlot {
  Standin standin;
  T* installed = nullptr;
};

/// The provider of T in use on the current engine: the installed one, else the stand-in.
template <class T, class Standin = T>
T& CurrentProvider() {
  auto& slot = CurrentSlot<ProviderSlot<T, Standin>>();
  return slot.installed ? *slot.installed : slot.standin;
}
/// Installs `provider` (not owned; it must outlive its use) on the current engine; null goes back
/// to the stand-in.
template <class T, class Standin = T>
void InstallProvider(T* provider) {
  CurrentSlot<ProviderSlot<T, Standin>>().installed = provider;
}

}  // namespace vellaby
