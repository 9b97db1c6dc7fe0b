// Fuzzes prefab files and the instances they place (with overrides): an arbitrary text is
// instantiated as a prefab into a running scene, then the instance is copied, which writes it
// out and reads it back through the same fields. Nothing may crash; a bad prefab is a
// ContentError and adds no object.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/bare_services.h"
#include "fuzz_engine.h"
#include "level/game_manager.h"
#include "platform/core/content_error.h"

using namespace vellaby;

namespace {
Engine* g_engine = nullptr;
std::string g_path;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_engine = fuzz::NewEngine(true);
  g_path = fuzz::InputPath("prefab", "prefab.json");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  fuzz::WriteInput(*g_engine, g_path, bytes, size);
  size_t before = g_engine->world().objectCount();
  Ref<GameObject> placed;
  try {
    placed = g_engine->scenes().Instantiate(Prefab{g_path}, {1, 2, 0}, {0, 0, 30});
    // A prefab is placed into a level: the level's controller and the services a placed game
    // component reads are there, as in the game.
    MakeBareServices(*g_engine);
    if (!GameManager::Find()) g_engine->world().Create("GameManager")->AddComponent<GameManager>();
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
  fuzz::ClearWorld(*g_engine);
  return 0;
}
