// vellaby-level: compiles the level descriptions under content/levels/ into the scene files the
// game loads (content/scenes/levels/level_<t>_<l>.json). With --check it writes nothing and
// fails, naming each scene, when a committed scene is not what its description compiles to.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/content_location.h"
#include "level/level_description.h"
#include "platform/core/content_error.h"

namespace fs = std::filesystem;
using namespace vellaby;

// Exits 2 when there is no content folder or no level to compile, 1 when at least one level had a
// problem, and 0 otherwise. Without --check, a stale scene is rewritten and does not count as a
// problem.
int main(int argc, char** argv) {
  CLI::App app{"Compiles level descriptions into the level scenes the game loads", "vellaby-level"};
  std::string content;
  bool check = false;
  std::vector<std::string> files;
  app.add_option("--content", content, "The content folder (default: the source tree's)");
  app.add_flag("--check", check, "Write nothing; fail when a committed scene is out of date");
  app.add_option("levels", files, "Level files (default: every file under content/levels/)");
  CLI11_PARSE(app, argc, argv);
  if (content.empty()) content = FindContent().dir;
  if (content.empty() || !fs::is_directory(content)) {
    fmt::print(stderr, "vellaby-level: no content folder (give one with --content DIR)\n");
    return 2;
  }
  if (files.empty()) files = FindLevelFiles(content);
  if (files.empty()) {
    fmt::print(stderr, "vellaby-level: no level files under {}/levels\n", content);
    return 2;
  }
  int problems = 0;
  for (const std::string& file : files) {
    // Caught per level, so one bad description is reported and the rest are still compiled. With
    // --check, one stale scene and one bad description among three levels make two problems and
    // exit status 1.
    try {
      LevelDesc level = ReadLevelDesc(file);
      CheckInCatalogue(level, content);
      ThemeDesc theme = ReadThemeDesc(ThemeFileFor(file));
      const std::string text = SceneText(CompileLevel(level, theme, content));
      const fs::path out = fs::path(content) / level.ScenePath();
      // Read as binary because the comparison below is byte for byte.
      std::ifstream in(out, std::ios::binary);
      std::stringstream old;
      old << in.rdbuf();
      // A scene that does not exist yet leaves the stream failed, so it counts as out of date even
      // though nothing was read. An identical scene is skipped in both modes, which keeps its
      // modification time.
      if (in && old.str() == text) continue;
      if (check) {
        fmt::print(stderr, "{}: out of date with {} (run vellaby-level)\n", out.string(), file);
        ++problems;
        continue;
      }
      // Reached only without --check, so checking creates neither folders nor files.
      fs::create_directories(out.parent_path());
      std::ofstream(out, std::ios::binary) << text;
      fmt::print("{} -> {}\n", file, out.string());
    } catch (const ContentError& e) {
      fmt::print(stderr, "{}\n", e.what());
      ++problems;
    }
  }
  return problems ? 1 : 0;
}
