// The first icicle level played by the game itself from a fresh record: its first run opens the
// icicle book, the script closes it, drops the icicle through the shelter's skylight onto the
// girl's rope and wins; the state dump tells what the icicle went through.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

HeadlessRun Play(const std::string& more, const fs::path& dir) {
  const std::string content = VELLABY_SOURCE_CONTENT;
  return RunHeadless("--data-dir " + (dir / "data").string() + " --scene 26 --input " + content +
                         "/replays/level_2_3_win.json " + more,
                     dir / "state.json");
}

TEST(IcicleReplayTest, TheBookOpensThenTheIcicleCutsTheShelteredRopeAndTheLevelIsWon) {
  const fs::path dir = fs::temp_directory_path() / ("vellaby-icicle-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const HeadlessRun book = Play("--frames 149", dir);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const HeadlessRun won = Play("--until-outcome", dir);
  fs::remove_all(dir);
  ASSERT_TRUE(book.Succeeded() && book.dumped) << book.Describe();
  ASSERT_TRUE(won.Succeeded() && won.dumped) << won.Describe();

  EXPECT_EQ(book.state["dialogs"]["current"], "Book") << book.state["dialogs"].dump();
  EXPECT_EQ(book.state["dialogs"]["book"]["type"], "Icicle") << "the icicle's pages";
  std::string before;
  for (const Json& p : book.state["level"]["props"])
    if (p["kind"] == "Icicle") before = p["state"];
  EXPECT_EQ(before, "hanging");

  EXPECT_EQ(won.state["level"]["state"], "Success");
  std::string after;
  for (const Json& p : won.state["level"]["props"])
    if (p["kind"] == "Icicle" && p["name"] == "Icicle") after = p["state"];
  EXPECT_EQ(after, "shattered") << "dropped, it cut the rope and broke on the ground";
}

}  // namespace
}  // namespace vellaby::test
