// Fuzzes scene files: arbitrary texts are loaded as a scene on the real content (its
// components, prefabs and sprites) and, when they load, run for a few frames. Nothing may
// crash; a bad file is a ContentError and leaves the world as it was.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/bare_services.h"
#include "fuzz_engine.h"
#include "platform/core/content_error.h"

using namespace vellaby;

namespace {
Engine* g_engine = nullptr;
std::string g_path;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_engine = fuzz::NewEngine(true);
  g_path = fuzz::InputPath("scene", "scene.json");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  fuzz::WriteInput(*g_engine, g_path, bytes, size);
  size_t before = g_engine->world().objectCount();
  try {
    g_engine->scenes().LoadSceneFileNow(g_path);
    MakeBareServices(*g_engine);  // as a scene file played on its own gets them
  } catch (const ContentError&) {
    if (g_engine->world().objectCount() != before) std::abort();  // a bad file left objects
    return 0;
  }
  for (int i = 0; i < 3; ++i) g_engine->Frame(1.0 / 60.0);
  fuzz::ClearWorld(*g_engine);
  return 0;
}
