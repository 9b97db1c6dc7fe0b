#pragma once
// The player's own levels: level description files in the data folder's "levels" folder, each
// with its name, author, theme, limits and, once the solver has found a win, its proof. Writes
// are atomic (a new file beside the old one, synced, then renamed over it), so a level is never
// half written; the editor's work in progress is kept the same way after every edit.

#include <optional>
#include <string>
#include <vector>

#include "level/level_description.h"
#include "platform/core/json.h"

namespace vellaby {

class Engine;

/// Where the engine's player levels live ($XDG_DATA_HOME/vellaby/levels); the app sets it.
struct WorkshopFolder {
  std::string dir;
  static WorkshopFolder& Of(Engine& engine);
};

/// A level file read and checked. `line` is the one line that says what is wrong (naming the
/// file and the field) when `ok` is false.
struct LevelFileCheck {
  bool ok = false;
  std::string line;
  Json doc;
  LevelDesc desc;
};

/// The largest level file read, in bytes: far above any level the limits allow.
inline constexpr size_t kMaxLevelFileBytes = 1 << 20;

/// Checks a level file's text as the game reads it: JSON, the description's fields and bounds,
/// the theme in the catalogue under `contentDir` and its level within the theme.
LevelFileCheck CheckLevelText(const std::string& text, const std::string& file, const std::string& contentDir);
LevelFileCheck CheckLevelPath(const std::string& path, const std::string& contentDir);

/// The description as the editor, the solver and the game read it: its `file` is a name inside
/// the theme's folder of `contentDir`, so the theme's file is found beside it.
LevelDesc DescForPlay(const Json& doc, const std::string& contentDir, bool strict = true);

/// Writes `text` to `path` atomically. False, with the reason, when it could not.
bool WriteFileAtomic(const std::string& path, const std::string& text, std::string* error = nullptr);

/// The text a level file holds (two-space indent, a newline at the end).
std::string LevelFileText(const Json& doc);

struct WorkshopEntry {
  std::string path;
  std::string name;
  int theme = 0;
  int stars = 0;  // the proof's, 0 when unproven
  bool proven = false;
};
/// The level files of `dir` (not the autosave), by name.
std::vector<WorkshopEntry> ListWorkshopLevels(const std::string& dir);

/// A file name in `dir` for a level called `name` that no other file has.
std::string FreshLevelPath(const std::string& dir, const std::string& name);

/// Copies a checked level file into `dir` under a fresh name. Nothing is written when the file
/// does not check; the result's line says why.
struct ImportResult {
  bool ok = false;
  std::string line;
  std::string path;
};
ImportResult ImportLevelFile(const std::string& source, const std::string& dir, const std::string& contentDir);

/// The work in progress: which file the editor is working on and the level as it stands.
inline constexpr const char* kAutosaveName = ".autosave.json";
bool WriteAutosave(const std::string& dir, const std::string& file, const Json& level, std::string* error = nullptr);
struct Autosave {
  std::string file;
  Json level;
};
std::optional<Autosave> ReadAutosave(const std::string& dir);
void ClearAutosave(const std::string& dir);

}  // namespace vellaby
