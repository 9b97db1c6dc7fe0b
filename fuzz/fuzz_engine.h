#pragma once
// What the fuzz targets share: an engine on the source tree's content, with the log kept off
// the terminal, and the file each input is written to so that it is read by path, as content is.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "sim/components.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"

namespace vellaby::fuzz {

/// The engine a target runs its inputs on, for the whole process. `withComponents` registers
/// the game's components, for targets that build objects from files.
inline Engine* NewEngine(bool withComponents) {
  Log::SetStderrEnabled(false);
  EngineOptions eo;
  eo.contentDir = VELLABY_SOURCE_CONTENT;
  auto* engine = new Engine(eo);
  if (withComponents) RegisterComponents(engine->registry());
  return engine;
}

/// A path of this process's own under the temporary folder ("vellaby-fuzz-<target>-<pid>/<file>"),
/// its folder made.
inline std::string InputPath(const std::string& target, const std::string& file) {
  auto dir = std::filesystem::temp_directory_path() /
             ("vellaby-fuzz-" + target + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return (dir / file).string();
}

/// Writes one input to `path`, and forgets the engine's copy of what the path held before.
inline void WriteInput(Engine& engine, const std::string& path, const uint8_t* bytes, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  engine.resources().ClearCache();
}

/// Ends one input's run: its routines and every object it made are gone before the next.
inline void ClearWorld(Engine& engine) {
  engine.routines().Clear();
  engine.world().DestroyAllNow();
}

}  // namespace vellaby::fuzz
