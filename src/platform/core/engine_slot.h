#pragma once
// EngineSlot<T>: one T per engine, for the small pieces of state a part keeps beside its objects
// (a hook another folder installed, a fixed clock, the current text table). Made empty on first
// use and gone with its engine, so two engines never see each other's, and no part keeps such
// state in a static.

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

}  // namespace vellaby
