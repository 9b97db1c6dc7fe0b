/*
 * Turns content paths into text or parsed JSON. A load resolves the path against the root, reads
 * the file and, for JSON, keeps the parsed document under the path as given. Failed reads throw
 * ContentError with the caller's path, not the resolved one.
 */
#include "platform/core/resources.h"

#include <cctype>
#include <filesystem>

#include "platform/core/content_error.h"
#include "platform/core/file_reader.h"

namespace vellaby {

void Resources::SetRoot(std::string root) {
  root_ = std::move(root);
  // Keys are unresolved paths, so old entries would answer for the new root; references from
  // LoadJson end here.
  jsonCache_.clear();
}

std::string Resources::FullPath(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return path;
  return (std::filesystem::path(root_) / path).string();
}

bool Resources::Exists(const std::string& path) const {
  std::error_code ec;
  // With the error code, a failed lookup gives false instead of throwing.
  return std::filesystem::is_regular_file(FullPath(path), ec);
}

std::string Resources::ReadFile(const std::string& fullPath, const std::string& shownName) {
  std::string text;
  const FileRead read = ReadRegularFile(fullPath, kContentFileCap, text);
  if (!read) throw ContentError(shownName + ": " + read.reason);
  return text;
}

std::string Resources::LoadText(const std::string& path) const {
  return ReadFile(FullPath(path), path);
}

Json Resources::ParseJson(const std::string& text, const std::string& file) {
  return vellaby::ParseJson(text, file);
}

const Json& Resources::LoadJson(const std::string& path) {
  auto it = jsonCache_.find(path);
  if (it != jsonCache_.end()) return *it->second;
  // If this throws, nothing is cached and the next call tries again.
  auto doc = std::make_unique<Json>(ParseJson(LoadText(path), path));
  return *jsonCache_.emplace(path, std::move(doc)).first->second;
}

bool Resources::HasExtension(const std::string& path, std::string_view extension) {
  if (path.size() < extension.size()) return false;
  // For "a.SVG" and ".svg", 5 - 4 = 1, the dot.
  const size_t from = path.size() - extension.size();
  for (size_t i = 0; i < extension.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(path[from + i])) != extension[i]) return false;
  return true;
}

}  // namespace vellaby
