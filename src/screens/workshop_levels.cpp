/*
 * Checks, lists, imports and writes level files, and keeps the editor's autosave. A path check
 * ends in CheckLevelText, which reads the level and compiles it as a trial; an import goes on from
 * there through FreshLevelPath to WriteFileAtomic. The autosave shares that same write. Checks and
 * writes report failure as a line of text or false, while listing passes over files it cannot
 * read.
 */
#include "screens/workshop_levels.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/content_error.h"
#include "platform/core/engine_slot.h"

namespace vellaby {
namespace fs = std::filesystem;

WorkshopFolder& WorkshopFolder::Of(Engine& engine) { return SlotOf<WorkshopFolder>(engine); }

// A theme that is missing or not an integer counts as 0. For theme 2 the description's file
// becomes levels/theme_2/workshop_level.json under contentDir; nothing here needs that file to
// exist, since only its folder leads to the theme.
LevelDesc DescForPlay(const Json& doc, const std::string& contentDir, bool strict) {
  const int theme = doc.is_object() && doc.contains("theme") && doc["theme"].is_number_integer()
                        ? doc["theme"].get<int>()
                        : 0;
  const std::string file =
      (fs::path(contentDir) / "levels" / ("theme_" + std::to_string(theme)) / "workshop_level.json").string();
  return ReadLevelDescJson(doc, file, strict);
}

LevelFileCheck CheckLevelText(const std::string& text, const std::string& file, const std::string& contentDir) {
  LevelFileCheck out;
  try {
    // The steps run from cheap to costly and the first one to throw ends the check, so `line`
    // holds one problem even when the file has several.
    if (text.size() > kMaxLevelFileBytes)
      throw ContentError(file + ": is " + std::to_string(text.size()) + " bytes; a level file holds at most " +
                         std::to_string(kMaxLevelFileBytes));
    out.doc = ParseJson(text, file);
    // Read under its own name for the messages, then as the game will play it.
    LevelDesc named = ReadLevelDescJson(out.doc, file, true);
    CheckInCatalogue(named, contentDir);
    out.desc = DescForPlay(out.doc, contentDir, true);
    // The compiled level is thrown away. It is built so that a level whose fields all read well
    // but which cannot be compiled fails here, before it is imported.
    ThemeDesc theme = ReadThemeDesc(ThemeFileFor(out.desc.file));
    (void)CompileLevel(out.desc, theme, contentDir);
    out.ok = true;
  } catch (const ContentError& e) {
    // A ContentError's text is passed on as it is; other exceptions get the file name put in
    // front.
    out.line = e.what();
  } catch (const std::exception& e) {
    out.line = file + ": " + e.what();
  }
  // A late step can fail after the parse has filled `doc`, so it is emptied here; `doc` holds a
  // level only when `ok` is true.
  if (!out.ok) out.doc = Json();
  return out;
}

LevelFileCheck CheckLevelPath(const std::string& path, const std::string& contentDir) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    LevelFileCheck out;
    out.line = path + ": is not a file";
    return out;
  }
  const auto size = fs::file_size(path, ec);
  // Tested before reading, so an oversized file is not loaded into memory. If the size cannot be
  // had, the file is read and CheckLevelText applies the same limit to its text.
  if (!ec && size > kMaxLevelFileBytes) {
    LevelFileCheck out;
    out.line = path + ": is " + std::to_string(size) + " bytes; a level file holds at most " +
               std::to_string(kMaxLevelFileBytes);
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return CheckLevelText(ss.str(), fs::path(path).filename().string(), contentDir);
}

// The order is what keeps a level whole: write the temporary file, sync it, then rename it. Until
// the rename the old file is untouched, and a failed write or rename removes the temporary one.
bool WriteFileAtomic(const std::string& path, const std::string& text, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = path + ": " + what + " (" + std::strerror(errno) + ")";
    return false;
  };
  std::error_code ec;
  const fs::path target(path);
  // An error here is not reported on its own; if the folder is still missing, the open below fails
  // and reports it.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // The temporary file sits in the target's folder because rename cannot cross file systems. The
  // process id keeps two running copies of the program from writing to the same one.
  const std::string temp = path + ".part-" + std::to_string(getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot be written");
  size_t done = 0;
  while (done < text.size()) {
    // A write may take fewer bytes than asked: if 4096 of 10000 go out, the next pass sends the
    // remaining 5904. A call interrupted by a signal is simply repeated.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(temp.c_str());
      return fail("cannot be written");
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    return fail("cannot be written to the disk");
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return fail("cannot be put in place");
  }
  // The rename itself is on the disk once the folder is synced.
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  if (int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::string LevelFileText(const Json& doc) { return doc.dump(2) + "\n"; }

std::vector<WorkshopEntry> ListWorkshopLevels(const std::string& dir) {
  std::vector<WorkshopEntry> out;
  std::error_code ec;
  // With the error code given, a missing or unreadable folder yields no entries instead of
  // throwing, so the list is empty.
  for (const auto& f : fs::directory_iterator(dir, ec)) {
    const std::string name = f.path().filename().string();
    // The leading dot leaves out the autosave. Leftover temporary files fail the extension test:
    // "a.json.part-12" has the extension ".part-12".
    if (f.path().extension() != ".json" || name.empty() || name[0] == '.') continue;
    try {
      std::ifstream in(f.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      if (ss.str().size() > kMaxLevelFileBytes) continue;
      const Json doc = ParseJson(ss.str(), name);
      if (!doc.is_object()) continue;
      WorkshopEntry e;
      e.path = f.path().string();
      // A missing name falls back to the file's stem. A name of the wrong type, such as a number,
      // throws and so drops the file from the list.
      e.name = doc.value("name", f.path().stem().string());
      e.theme = doc.value("theme", 0);
      if (doc.contains("proof") && doc["proof"].is_object()) {
        e.proven = true;
        e.stars = doc["proof"].value("stars", 0);
      }
      out.push_back(std::move(e));
    } catch (const std::exception&) {
      // A file that does not read is left where it is; it is not a level to list.
    }
  }
  std::sort(out.begin(), out.end(), [](const WorkshopEntry& a, const WorkshopEntry& b) {
    // The path settles equal names, so levels that share a name keep the same order from one
    // listing to the next.
    return a.name != b.name ? a.name < b.name : a.path < b.path;
  });
  return out;
}

// The name is cut down to lower-case letters, digits and single underscores: "My Level #2!"
// becomes "my_level_2". A name with no such letter or digit becomes "level". If my_level_2.json is
// taken, my_level_2_2.json is tried next, then my_level_2_3.json.
std::string FreshLevelPath(const std::string& dir, const std::string& name) {
  std::string slug;
  for (char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) slug += c;
    else if (c >= 'A' && c <= 'Z') slug += static_cast<char>(c - 'A' + 'a');
    else if (!slug.empty() && slug.back() != '_') slug += '_';
    if (slug.size() >= 40) break;
  }
  while (!slug.empty() && slug.back() == '_') slug.pop_back();
  if (slug.empty()) slug = "level";
  std::error_code ec;
  for (int n = 1;; ++n) {
    const fs::path p = fs::path(dir) / (n == 1 ? slug + ".json" : slug + "_" + std::to_string(n) + ".json");
    if (!fs::exists(p, ec)) return p.string();
  }
}

ImportResult ImportLevelFile(const std::string& source, const std::string& dir, const std::string& contentDir) {
  ImportResult r;
  LevelFileCheck check = CheckLevelPath(source, contentDir);
  if (!check.ok) {
    r.line = check.line;
    return r;
  }
  const std::string name = check.doc.value("name", fs::path(source).stem().string());
  r.path = FreshLevelPath(dir, name);
  std::string error;
  // What is written is the parsed document in LevelFileText's layout, not the source's bytes.
  // `path` is cleared on failure, so it is filled only when `ok` is true.
  if (!WriteFileAtomic(r.path, LevelFileText(check.doc), &error)) {
    r.line = error;
    r.path.clear();
    return r;
  }
  r.ok = true;
  return r;
}

bool WriteAutosave(const std::string& dir, const std::string& file, const Json& level, std::string* error) {
  const Json doc = {{"file", file}, {"level", level}};
  return WriteFileAtomic((fs::path(dir) / kAutosaveName).string(), doc.dump() + "\n", error);
}

// An absent, unparsable or misshapen autosave gives nullopt. The level is not put through
// CheckLevelText, so work that does not yet make a valid level can still be restored.
std::optional<Autosave> ReadAutosave(const std::string& dir) {
  const fs::path p = fs::path(dir) / kAutosaveName;
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  try {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const Json doc = ParseJson(ss.str(), kAutosaveName);
    if (!doc.is_object() || !doc.contains("level") || !doc["level"].is_object()) return std::nullopt;
    return Autosave{doc.value("file", ""), doc["level"]};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void ClearAutosave(const std::string& dir) {
  std::error_code ec;
  // With the error code given, an autosave that is not there is no error.
  fs::remove(fs::path(dir) / kAutosaveName, ec);
}

}  // namespace vellaby
