/*
 * Finds the content folder by testing candidates for a build.json file in a fixed order. Each
 * candidate goes into the tried list before its test, so a failed search can say where it looked.
 * A set environment variable ends the search whether or not it holds content, and the source tree
 * counts only for an executable within the build folder.
 */
#include "app/content_location.h"

#include <cstdlib>
#include <filesystem>

namespace vellaby {
namespace fs = std::filesystem;

namespace {

bool HoldsContent(const fs::path& dir) {
  std::error_code ec;
  // With an error_code, a missing or unreadable path gives false instead of throwing.
  return fs::is_regular_file(dir / "build.json", ec);
}

/// True when `dir` is `root` or inside it (both made absolute and normal first).
bool IsWithin(const fs::path& dir, const fs::path& root) {
  std::error_code ec;
  fs::path d = fs::weakly_canonical(dir, ec);
  fs::path r = fs::weakly_canonical(root, ec);
  if (d.empty() || r.empty()) return false;
  // Compares whole path components, not characters. With root /a/build, /a/build/bin uses up the
  // root and passes, while /a/build2 stops at build2 against build and fails.
  auto [rootEnd, _] = std::mismatch(r.begin(), r.end(), d.begin(), d.end());
  return rootEnd == r.end();
}

}  // namespace

std::string RunningExecutable() {
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

ContentLocation FindContent(const std::string& exeArg) {
  ContentLocation out;
  if (const char* env = std::getenv("VELLABY_CONTENT"); env && *env) {
    out.tried.push_back(env);
    if (HoldsContent(env)) {
      out.dir = env;
      out.source = "VELLABY_CONTENT";
    }
    return out;  // asked for by name: never quietly read another folder instead
  }
  const fs::path exe = exeArg.empty() ? fs::path(RunningExecutable()) : fs::path(exeArg);
  if (!exe.empty()) {
    const fs::path bin = exe.parent_path();
    for (const fs::path& candidate :
         {bin.parent_path() / "share" / "vellaby" / "content", bin / "content"}) {
      out.tried.push_back(candidate.lexically_normal().string());
      if (HoldsContent(candidate)) {
        out.dir = candidate.lexically_normal().string();
        out.source = "installed";
        return out;
      }
    }
    if (IsWithin(bin, VELLABY_BUILD_DIR)) {
      out.tried.push_back(VELLABY_SOURCE_CONTENT);
      if (HoldsContent(VELLABY_SOURCE_CONTENT)) {
        out.dir = VELLABY_SOURCE_CONTENT;
        out.source = "source tree";
      }
    }
  }
  return out;
}

}  // namespace vellaby
