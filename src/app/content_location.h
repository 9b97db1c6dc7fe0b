#pragma once
// Where the game's content comes from. A player's installed copy reads the content installed
// beside it; a build folder reads the source tree it was built from; nothing else is guessed, so a
// binary copied somewhere else never reads a checkout it happened to be compiled in.

#include <string>
#include <vector>

namespace vellaby {

struct ContentLocation {
  std::string dir;     ///< the content folder; empty when none was found
  std::string source;  ///< how it was found: "--content", "VELLABY_CONTENT", "installed", "source tree"
  std::vector<std::string> tried;  ///< the folders looked at, in order, for the error message
};

/// Finds the content folder for the executable at `exe` (the running one when empty): the folder
/// named by $VELLABY_CONTENT, then `<exe dir>/../share/vellaby/content`, then `<exe dir>/content`,
/// then the source tree's content when `exe` lives in the build folder it was built in.
ContentLocation FindContent(const std::string& exe = {});

/// The path of the running executable, or empty when the system does not say.
std::string RunningExecutable();

}  // namespace vellaby
