#pragma once
// For tests that build a scene by hand: the game's services the boot scenes would have made.

#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "progress/game_context.h"

namespace vellaby::test {

/// The engine's registered T, made bare (an object named after the type) when there is none.
template <class T>
T* EnsureService(Engine& engine) {
  if (T* t = GameContext::Of(engine).Find<T>()) return t;
  return engine.world().Create(std::string(T::StaticTypeName()))->AddComponent<T>();
}

}  // namespace vellaby::test
