// The shipped replays, played headless by the game itself, end bit for bit in their committed
// states: the frame the run stopped on, the level's outcome and the rigid bodies' exact state.
// Work that must not change behaviour (speed, memory) proves it here.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/json.h"
#include "support/headless_run.h"
#include "platform/golden_file.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

constexpr const char* kPrefix = "replay ";

class ReplayGoldenTest : public ::testing::Test {
 protected:
  ReplayGoldenTest() {
    dir = fs::temp_directory_path() / ("vellaby-golden-" + std::to_string(getpid()));
    fs::remove_all(dir);
  }
  ~ReplayGoldenTest() override { fs::remove_all(dir); }

  /// Plays `script` with `args` on a new player's data and returns the state it ended in.
  std::string Play(const std::string& script, const std::string& args) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const HeadlessRun run = RunHeadless("--data-dir " + (dir / "data").string() + " " + args + " --input " +
                                            VELLABY_SOURCE_CONTENT + "/replays/" + script,
                                        dir / "state.json");
    EXPECT_TRUE(run.Succeeded()) << run.Describe();
    if (!run.dumped) return "no state dump";
    const Json& d = run.state;
    const Json& level = d["level"];
    std::ostringstream out;
    out << "frame " << d["scene"]["frame"].get<long long>() << " ";
    if (level.is_object())
      out << level["state"].get<std::string>() << " stars " << level["stars"].get<int>() << " ";
    out << "bodies " << d["physics"]["bodies"].get<int>() << " " << d["physics"]["hash"].get<std::string>();
    return out.str();
  }
  fs::path dir;
};

TEST_F(ReplayGoldenTest, EveryShippedReplayEndsInItsCommittedState) {
  GoldenFile golden;
  std::set<std::string> covered;
  for (const auto& [key, value] : golden.Entries()) {
    if (key.rfind(kPrefix, 0) != 0) continue;
    // "replay <script> <arguments of the run>"
    const std::string rest = key.substr(std::string(kPrefix).size());
    const size_t space = rest.find(' ');
    const std::string script = rest.substr(0, space);
    std::string args = space == std::string::npos ? "" : rest.substr(space + 1);
    // "$CONTENT" in the arguments names the content folder, for runs of a scene file.
    for (size_t at; (at = args.find("$CONTENT")) != std::string::npos;)
      args.replace(at, 8, VELLABY_SOURCE_CONTENT);
    SCOPED_TRACE(script + " " + args);
    covered.insert(script);
    golden.Check(key, Play(script, args));
  }
  for (const auto& f : fs::directory_iterator(fs::path(VELLABY_SOURCE_CONTENT) / "replays")) {
    const std::string name = f.path().filename().string();
    if (f.path().extension() != ".json") continue;
    EXPECT_TRUE(covered.count(name))
        << "replays/" << name << " has no line in " << GoldenFile::DefaultPath() << ": add `replay "
        << name << " <arguments> = ?` and rerun with VELLABY_UPDATE_GOLDEN=1";
  }
}

}  // namespace
}  // namespace vellaby::test
