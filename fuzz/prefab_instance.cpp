// Fuzzes prefab files and the instances they place (with overrides): an arbitrary text is
// instantiated as a prefab into a running scene, then the instance is copied, which writes it
// out and reads it back through the same fields. Nothing may crash; a bad prefab is a
// ContentError and adds no object.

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
  auto dir = std::filesystem::temp_directory_path() / ("vellaby-fuzz-prefab-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  g_path = (dir / "prefab.json").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::ofstream(g_path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  g_engine->resources().ClearCache();  // the file changed under the same path
  size_t before = g_engine->world().objectCount();
  Ref<GameObject> placed;
  try {
    placed = g_engine->scenes().Instantiate(Prefab{g_path}, {1, 2, 0}, {0, 0, 30});
  } catch (const ContentError&) {
    if (g_engine->world().objectCount() != before) std::abort();  // a bad prefab left objects
    return 0;
  }
  g_engine->Frame(1.0 / 60.0);
  if (placed && !placed->IsDestroying()) {  // its own components may have destroyed it
    // What a prefab put in place must copy: a copy reads only what the game itself wrote.
    try {
      g_engine->scenes().Instantiate(placed.Get());
    } catch (const ContentError&) {
      std::abort();
    }
    g_engine->Frame(1.0 / 60.0);
  }
  g_engine->routines().Clear();
  g_engine->world().DestroyAllNow();
  return 0;
}
