// The player's level files: an import is checked before anything is written, and a file that
// does not check is refused with one line naming the field; a good one lands in the levels
// folder under a name of its own, readable by the game and the level tools alike.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "level/level_description.h"
#include "screens/workshop_levels.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

// Checks importing, listing and playing a player's level file, and the atomic write, on real files
// in a temporary folder. This good level is the base: the refusal test spoils one field at a time,
// while the import test uses it as it stands. Source files are written beside the levels folder
// and not into it, so whatever appears in that folder came from the code under test. An import
// reports through its result: `ok`, a line for the player, and the path of the new file.
const char* kGood = R"({
  "theme": 0, "level": 0, "name": "Two ropes", "author": "Ana",
  "ropes": [{"id": "girl1", "character": "girl", "anchor": [1, 3], "length": 6},
            {"id": "farmer1", "character": "farmer", "anchor": [4.75, 2.75], "length": 6}],
  "limits": {"arrows": 5, "timeLimit": 35,
             "goals": [{"stars": 3, "lifeRate": 1, "timeRequire": 0.5}, {"stars": 1, "lifeRate": 0, "timeRequire": 1}]},
  "proof": {"stars": 3, "shots": 1, "script": [{"frame": 150, "pointer": "down", "x": 0.5, "y": 0.3}]}
})";

class WorkshopFilesTest : public ::testing::Test {
 protected:
  // Process id and test name keep tests run in parallel out of each other's folder. Clearing it
  // first matters because ids are reused and an aborted run may have left files behind.
  WorkshopFilesTest() {
    dir = fs::temp_directory_path() / ("vellaby-workshop-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "levels");
  }
  ~WorkshopFilesTest() override { fs::remove_all(dir); }
  // Binary mode keeps the bytes as given. The stream is a temporary that closes at the end of its
  // statement, so the file is complete before its path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  std::string Levels() const { return (dir / "levels").string(); }
  fs::path dir;
};

// Changes only the first match, so an edit of "length" lands in ropes[0] and not in ropes[1]. Text
// that is not found fails the test; otherwise an outdated edit would pass the good level off as a
// broken one.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

TEST_F(WorkshopFilesTest, ABrokenFileIsRefusedWithOneLineNamingTheFieldAndNothingWritten) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> named;  // each in the line
  };
  const std::string good = kGood;
  // Apart from the unfinished JSON and the oversized file, each text is the good level with a
  // single fault, so the line must name that field. Some rows ask for more, such as the limit 40
  // for a rope of 99.
  const std::vector<Case> cases = {
      {"not JSON", "{\"theme\": 0,", {"broken.json:1:"}},
      {"a misspelt key", Replace(good, "\"author\"", "\"autor\""), {"autor"}},
      {"a misspelt key of a rope", Replace(good, "\"length\": 6}", "\"length\": 6, \"lenght\": 6}"),
       {"ropes[0] (girl1)", "lenght"}},
      {"a rope too long", Replace(good, "\"length\": 6}", "\"length\": 99}"), {"ropes[0]", "length", "40"}},
      {"a theme past the catalogue", Replace(good, "\"theme\": 0", "\"theme\": 7"), {"theme", "7"}},
      {"a time limit of none", Replace(good, "\"timeLimit\": 35", "\"timeLimit\": -1"), {"limits", "timeLimit"}},
      {"a goal's stars", Replace(good, "\"stars\": 3, \"lifeRate\": 1", "\"stars\": 4, \"lifeRate\": 1"),
       {"limits.goals[0]", "stars"}},
      {"a proof of five stars", Replace(good, "\"proof\": {\"stars\": 3", "\"proof\": {\"stars\": 5"), {"proof", "stars"}},
      {"a script without frames", Replace(good, "{\"frame\": 150,", "{"), {"proof", "script"}},
      {"a missing template",
       Replace(good, "\"limits\"", "\"props\": [{\"template\": \"prefabs/level/nope.json\"}], \"limits\""),
       {"props[0]", "nope.json"}},
      {"a character without sprites", Replace(good, "\"character\": \"girl\"", "\"character\": \"ghost\""),
       {"ropes[0]", "ghost"}},
      {"a position off the level", Replace(good, "[1, 3]", "[1, 3e9]"), {"anchor"}},
      {"a file far too large", std::string(kMaxLevelFileBytes + 10, ' '), {"bytes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("broken.json", c.text);
    // The content folder is passed in because some faults, such as a missing template or a
    // character without sprites, show only against the game's own files.
    const ImportResult r = ImportLevelFile(path, Levels(), VELLABY_SOURCE_CONTENT);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line.find('\n'), std::string::npos) << r.line;
    for (const std::string& n : c.named) EXPECT_NE(r.line.find(n), std::string::npos) << r.line << " names " << n;
    // The cases share one levels folder, so a file left by one would fail those after it as well.
    EXPECT_TRUE(fs::is_empty(Levels())) << "nothing else changes";
  }
}

TEST_F(WorkshopFilesTest, AGoodFileLandsUnderAFreshNameAndReadsAsTheLevelItIs) {
  const std::string path = Write("friend.json", kGood);
  const ImportResult first = ImportLevelFile(path, Levels(), VELLABY_SOURCE_CONTENT);
  ASSERT_TRUE(first.ok) << first.line;
  // The same source goes in twice, so a name taken from the file or the level alone would collide.
  const ImportResult second = ImportLevelFile(path, Levels(), VELLABY_SOURCE_CONTENT);
  ASSERT_TRUE(second.ok) << second.line;
  EXPECT_NE(first.path, second.path) << "an import never writes over a level";
  const auto listed = ListWorkshopLevels(Levels());
  ASSERT_EQ(listed.size(), 2u);
  // Both entries come from the same text, so this holds whichever is listed first. The stars are
  // those of the file's proof.
  EXPECT_EQ(listed[0].name, "Two ropes");
  EXPECT_TRUE(listed[0].proven);
  EXPECT_EQ(listed[0].stars, 3);
  // The game's own reading: its limits become the scene's setting, and a win files nothing.
  const LevelDesc d = DescForPlay(CheckLevelPath(first.path, VELLABY_SOURCE_CONTENT).doc, VELLABY_SOURCE_CONTENT);
  EXPECT_EQ(d.author, "Ana");
  ASSERT_TRUE(d.limits);
  const Json scene = CompileLevel(d, ReadThemeDesc(ThemeFileFor(d.file)), VELLABY_SOURCE_CONTENT);
  // Points into `scene`, which must outlive it; the loop takes objects by reference, since the
  // address of a copy would dangle.
  const Json* gm = nullptr;
  for (const Json& o : scene["objects"])
    if (o.value("name", "") == "GameManager") gm = &o["components"][0];
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ((*gm)["keepsRecord"], false);
  // The file gives one number, 5, under limits.arrows; the scene holds a list, and that number
  // must be found at index 3.
  EXPECT_EQ((*gm)["data"]["arrowLimits"][3], 5);
  EXPECT_EQ((*gm)["data"]["timeLimit"], 35);
  EXPECT_EQ((*gm)["data"]["goals"].size(), 2u);
}

TEST_F(WorkshopFilesTest, AnAtomicWriteReplacesTheWholeFileOrNothing) {
  const std::string path = (dir / "levels" / "a.json").string();
  ASSERT_TRUE(WriteFileAtomic(path, "first\n"));
  // The second write meets an existing file: appending would leave both lines, and a replacement
  // leaves only the second.
  ASSERT_TRUE(WriteFileAtomic(path, "second\n"));
  std::ifstream in(path);
  // The inner parentheses stop this from being parsed as a function declaration; `{}` is the
  // end-of-stream iterator.
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "second\n");
  size_t files = 0;
  // Adds 1 for each regular file, so a temporary file left in the folder would make it 2.
  for (const auto& f : fs::directory_iterator(dir / "levels")) files += f.is_regular_file();
  EXPECT_EQ(files, 1u) << "no part-written file is left beside it";
  std::string error;
  // The parent here is a regular file, so the write fails whatever rights the user has, which a
  // read-only folder would not ensure for root.
  EXPECT_FALSE(WriteFileAtomic((dir / "levels" / "a.json" / "under_a_file.json").string(), "x", &error));
  EXPECT_NE(error.find("under_a_file.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace vellaby::test
