// Fuzzes scene files: arbitrary texts are loaded as a scene on the real content (its
// components, prefabs and sprites) and, when they load, run for a few frames. Nothing may
// crash; a bad file is a ContentError and leaves the world as it was.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/components.h"
#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"

using namespace vellaby;

namespace {
Engine* g_engine = nullptr;
std::string g_path;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetStderrEnabled(false);
  EngineOptions eo;
  eo.contentDir = VELLABY_SOURCE_CONTENT;
  g_engine = new Engine(eo);
  RegisterComponents(g_engine->registry());
  auto dir = std::filesystem::temp_directory_path() / ("vellaby-fuzz-scene-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  g_path = (dir / "scene.json").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::ofstream(g_path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  g_engine->resources().ClearCache();  // the file changed under the same path
  size_t before = g_engine->world().objectCount();
  try {
    g_engine->scenes().LoadSceneFileNow(g_path);
  } catch (const ContentError&) {
    if (g_engine->world().objectCount() != before) std::abort();  // a bad file left objects
    return 0;
  }
  for (int i = 0; i < 3; ++i) g_engine->Frame(1.0 / 60.0);
  g_engine->routines().Clear();
  g_engine->world().DestroyAllNow();
  return 0;
}
