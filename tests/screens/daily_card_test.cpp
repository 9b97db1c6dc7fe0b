// The daily card on the world map: the committed script plays 2027-01-02's level from the card to
// a three-star win, the stars go under the date and nothing into the save record; the level is
// cached in the data folder and read back from there; a date that is not one is refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "support/headless_run.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

const std::string kReplay = std::string(VELLABY_SOURCE_CONTENT) + "/replays/daily_2027_01_02_win.json";

TEST(DailyCard, ScriptWinsTheDaysLevelAndKeepsItsStarsByDate) {
  const fs::path dir = fs::temp_directory_path() / ("vellaby-daily-card-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const std::string data = "--data-dir '" + (dir / "data").string() + "' --date 2027-01-02";
  const HeadlessRun won = RunHeadless(data + " --input '" + kReplay + "' --until-outcome", dir / "won.json");
  ASSERT_TRUE(won.Succeeded() && won.dumped) << won.Describe();
  const Json& daily = won.state["daily"];
  EXPECT_EQ(daily["date"], "2027-01-02");
  EXPECT_EQ(daily["state"], "ready");
  EXPECT_EQ(daily["seed"].get<std::string>().rfind("2027-01-02", 0), 0u);
  EXPECT_EQ(daily["stars"], 3);
  EXPECT_EQ(daily["playing"], true);
  EXPECT_EQ(won.state["level"]["state"], "Success");
  // A daily win is no level of a theme: every entry of the record stays unwon.
  for (const Json& l : won.state["save"]["levelData"]) EXPECT_EQ(l["stars"], 0) << l.dump();
  EXPECT_TRUE(fs::is_regular_file(dir / "data" / "daily" / "2027-01-02.json"));

  // The next start reads the cached level and still knows the stars of that date, none of another.
  const HeadlessRun again = RunHeadless(data + " --frames 5", dir / "again.json");
  ASSERT_TRUE(again.Succeeded() && again.dumped) << again.Describe();
  EXPECT_EQ(again.state["daily"]["state"], "ready");
  EXPECT_EQ(again.state["daily"]["seed"], daily["seed"]);
  EXPECT_EQ(again.state["daily"]["stars"], 3);
  EXPECT_NE(again.stderrText.find("daily: 2027-01-02 from"), std::string::npos) << again.stderrText;
  const HeadlessRun other = RunHeadless("--data-dir '" + (dir / "data").string() + "' --date 2027-01-03 --frames 5",
                                        dir / "other.json");
  ASSERT_TRUE(other.Succeeded() && other.dumped) << other.Describe();
  EXPECT_EQ(other.state["daily"]["stars"], 0);
  fs::remove_all(dir);
}

TEST(DailyCard, DateOptionIsADate) {
  const fs::path dir = fs::temp_directory_path() / ("vellaby-daily-date-" + std::to_string(getpid()));
  for (const char* bad : {"2027-02-30", "tomorrow", "2027-1-2"}) {
    const HeadlessRun r = RunHeadless("--data-dir '" + dir.string() + "' --date " + bad + " --frames 1", dir / "d.json");
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_NE(r.stderrText.find("--date"), std::string::npos) << r.stderrText;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vellaby::test
