// Fuzzes level descriptions through the compiler: arbitrary texts are read as a level of the
// shipped meadow theme, compiled into its scene, and the scene loaded on the real content. Nothing
// may crash or throw anything but a ContentError: a bad description is a message naming its
// file and entry, and one that reads compiles into a scene the loader takes or refuses by name.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_engine.h"
#include "level/level_description.h"
#include "platform/core/content_error.h"

using namespace vellaby;

namespace {
Engine* g_engine = nullptr;
std::string g_level, g_scene;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_engine = fuzz::NewEngine(true);
  // The level sits in a theme folder of its own, beside a copy of the meadow's theme file.
  const std::string theme = fuzz::InputPath("level", "theme_0/theme.json");
  std::filesystem::create_directories(std::filesystem::path(theme).parent_path());
  std::filesystem::copy_file(std::string(VELLABY_SOURCE_CONTENT) + "/levels/theme_0/theme.json", theme,
                             std::filesystem::copy_options::overwrite_existing);
  g_level = (std::filesystem::path(theme).parent_path() / "level_0.json").string();
  g_scene = fuzz::InputPath("level", "scene.json");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  fuzz::WriteInput(*g_engine, g_level, bytes, size);
  Json scene;
  try {
    const LevelDesc level = ReadLevelDesc(g_level);
    const ThemeDesc theme = ReadThemeDesc(ThemeFileFor(g_level));
    scene = CompileLevel(level, theme, VELLABY_SOURCE_CONTENT);
    for (const RopeDesc& r : level.ropes) (void)GeometryOf(r);
    for (const WallDesc& w : level.walls) (void)BoxOf(w);
    for (const PlatformDesc& p : level.platforms) (void)BoxOf(p);
  } catch (const ContentError&) {
    return 0;
  }
  std::ofstream(g_scene, std::ios::binary | std::ios::trunc) << SceneText(scene);
  g_engine->resources().ClearCache();
  const size_t before = g_engine->world().objectCount();
  try {
    g_engine->scenes().LoadSceneFileNow(g_scene);
  } catch (const ContentError&) {
    if (g_engine->world().objectCount() != before) std::abort();  // a refused scene left objects
    return 0;
  }
  fuzz::ClearWorld(*g_engine);
  return 0;
}
