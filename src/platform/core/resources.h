#pragma once
// Resources by path from the content folder: text and JSON files, JSON parsed once and cached.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/json.h"

namespace vellaby {

class Resources {
 public:
  explicit Resources(std::string root = "content") : root_(std::move(root)) {}

  const std::string& root() const { return root_; }
  void SetRoot(std::string root);
  /// Absolute or root-relative path of a content file.
  std::string FullPath(const std::string& path) const;
  bool Exists(const std::string& path) const;
  /// Throws ContentError naming the file when it is missing or unreadable.
  std::string LoadText(const std::string& path) const;
  /// Parsed and cached; throws ContentError with the file, line and column of a syntax error.
  const Json& LoadJson(const std::string& path);
  void ClearCache() { jsonCache_.clear(); }
  /// Drops one file from the cache, so the next load reads it again (a file the game itself
  /// rewrites, such as the editor's scene). Nothing read from it may be held.
  void Forget(const std::string& path) { jsonCache_.erase(path); }

  /// Parses JSON text; throws ContentError naming `file`, line and column on a syntax error,
  /// a number out of range or nesting too deep.
  static Json ParseJson(const std::string& text, const std::string& file);
  static std::string ReadFile(const std::string& fullPath, const std::string& shownName);
  /// Whether `path` ends in `extension` (written in lower case, ".svg"), whatever the case of
  /// the path's letters.
  static bool HasExtension(const std::string& path, std::string_view extension);

 private:
  std::string root_;
  std::map<std::string, std::unique_ptr<Json>> jsonCache_;
};

}  // namespace vellaby
