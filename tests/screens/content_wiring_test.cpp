// Every shipped scene and prefab builds with its wiring checked: each call a button or slider
// makes names a message its target answers. The demo scenes are held to it as well as the build
// list's, so a demo cannot keep a button that does nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/core/content_error.h"
#include "platform/core/scene_manager.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

class ContentWiringTest : public HeadlessTest {
 protected:
  ContentWiringTest() : HeadlessTest(VELLABY_SOURCE_CONTENT) {}
  /// Content-relative paths of the JSON files under `folder`.
  static std::set<std::string> FilesUnder(const std::string& folder) {
    std::set<std::string> out;
    const fs::path root(VELLABY_SOURCE_CONTENT);
    for (const auto& e : fs::recursive_directory_iterator(root / folder))
      if (e.is_regular_file() && e.path().extension() == ".json")
        out.insert(fs::relative(e.path(), root).generic_string());
    return out;
  }
};

TEST_F(ContentWiringTest, EveryShippedSceneAndPrefabLoadsWithItsWiring) {
  std::set<std::string> scenes = FilesUnder("scenes");
  const Json& list = engine.resources().LoadJson("build.json");
  for (const Json& s : list["scenes"]) scenes.insert(s.get<std::string>());
  ASSERT_GE(scenes.size(), 10u);
  for (const std::string& path : scenes) {
    try {
      engine.scenes().CheckSceneFile(path);
    } catch (const ContentError& e) {
      ADD_FAILURE() << e.what();
    }
  }
  const std::set<std::string> prefabs = FilesUnder("prefabs");
  ASSERT_FALSE(prefabs.empty());
  for (const std::string& path : prefabs) {
    try {
      engine.scenes().CheckPrefabFile(path);
    } catch (const ContentError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

}  // namespace
}  // namespace vellaby::test
