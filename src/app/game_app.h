#pragma once
// The vellaby command: reads the command line, checks every file it names before touching the
// player's data, boots the game and runs it in a window or headless.

#include <cstdint>
#include <optional>
#include <string>

namespace vellaby {

struct AppOptions {
  bool headless = false;
  std::string dataDir;      // empty: $XDG_DATA_HOME/vellaby
  std::string contentDir;   // empty: the installed or source-tree content
  std::optional<int> scene;
  std::string sceneFile;
  std::string playLevel;    // a level file to play after the boot
  std::string inputFile;
  long long frames = -1;
  bool untilOutcome = false;  // stop once the level is won or lost (frames, or a cap, still bound it)
  std::string dumpState;
  std::string screenshot;   // PNG of the last frame
  uint64_t seed = 1;
  std::optional<double> now;  // local-clock seconds the first frame sees (timed rewards)
  std::string date;         // the daily level's day, YYYY-MM-DD; empty: today's, UTC
};

/// Parses argv. Returns an exit code to stop with (0 for --help), or nothing to go on. Problems
/// are printed as one line on standard error.
std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& out);

/// Runs the game; returns the process exit code.
int RunApp(const AppOptions& options);

/// The default data folder: $XDG_DATA_HOME/vellaby, else ~/.local/share/vellaby.
std::string DefaultDataDir();
/// The default content folder: $VELLABY_CONTENT, else beside the binary, else the source tree's.
std::string DefaultContentDir(const char* argv0);

}  // namespace vellaby
