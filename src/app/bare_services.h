#pragma once
// A scene file loaded on its own (--scene-file: a demo, a gallery) has none of the boot scenes
// that carry the game's services with their content. MakeBareServices gives such a run the ones
// its components read, made empty, in the boot's order, after the file's own have registered.

#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "progress/game_context.h"

namespace vellaby {

/// The engine's registered T, made bare (an object named after the type) when there is none.
template <class T>
T* EnsureService(Engine& engine) {
  if (T* t = GameContext::Of(engine).Find<T>()) return t;
  return engine.world().Create(std::string(T::StaticTypeName()))->AddComponent<T>();
}

/// Makes, for each whole-run service the context lacks, an object named after its type holding
/// a bare instance. Call after the scene file loaded and before its first frame.
void MakeBareServices(Engine& engine);

}  // namespace vellaby
