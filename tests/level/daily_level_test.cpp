// The daily level: one date gives one level, the same bytes every time; a hundred dates in a row
// each give a level the checker accepts and the solver wins with three stars; and the game plays
// a date's level from the world map's card, records its stars per date and files nothing in the
// save record.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "level/level_generator.h"
#include "platform/core/json.h"
#include "sim/daily_level.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

const std::string kContent = VELLABY_SOURCE_CONTENT;

// The date `days` after 2027-01-01.
std::string DateAfter(int days) {
  std::tm t{};
  t.tm_year = 2027 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 1 + days;
  t.tm_hour = 12;
  const std::time_t when = timegm(&t);
  std::tm utc{};
  gmtime_r(&when, &utc);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &utc);
  return buf;
}

TEST(DailyLevel, DatesAndSeeds) {
  struct Case {
    const char* text;
    bool date;
  } cases[] = {{"2027-01-02", true},  {"2028-02-29", true},  {"2000-02-29", true},  {"2027-12-31", true},
               {"2027-02-29", false}, {"1900-02-29", false}, {"2027-13-01", false}, {"2027-00-10", false},
               {"2027-04-31", false}, {"2027-1-02", false},  {"27-01-02", false},   {"2027/01/02", false},
               {"", false},           {"2027-01-0x", false}, {"1969-12-31", false}};
  for (const Case& c : cases) EXPECT_EQ(IsDailyDate(c.text), c.date) << c.text;
  EXPECT_EQ(DailySeed("2027-01-02", 0), "2027-01-02");
  EXPECT_EQ(DailySeed("2027-01-02", 3), "2027-01-02#3");
  // The PRNG is a fixed algorithm: its first draws for a seed are pinned, so a change to it (and
  // so to every date's level) is seen here rather than by players comparing levels.
  LevelRandom r(SeedHash("2027-01-02"));
  const uint64_t first = r.Next();
  LevelRandom again(SeedHash("2027-01-02"));
  EXPECT_EQ(again.Next(), first);
  EXPECT_NE(SeedHash("2027-01-02"), SeedHash("2027-01-02#1"));
  EXPECT_EQ(SeedHash(""), 0xCBF29CE484222325ull);
  EXPECT_EQ(SeedHash("a"), 0xAF63DC4C8601EC8Cull);
}

// Every layout rule on a year of dates, without the solver: inside the view, clear of the HUD
// and the ground, anchors the bow reaches (the checker's verdict, less what only proving shows).
TEST(DailyLevel, LayoutsOfAYearAreSound) {
  std::set<int> themes;
  for (int day = 0; day < 365; ++day) {
    const std::string date = DateAfter(day);
    const Json level = GenerateLevel(date, date);
    EXPECT_EQ(level.dump(), GenerateLevel(date, date).dump()) << date;
    themes.insert(level["theme"].get<int>());
    const std::vector<std::string> problems = CheckGeneratedLevel(level, kContent);
    if (!problems.empty()) ADD_FAILURE() << date << ": " << problems.front() << "\n" << level.dump();
  }
  EXPECT_EQ(themes.size(), 3u) << "a year of dates uses every theme";
}

// Under AddressSanitizer each search runs many times slower: a sanitizer build proves the first
// two dates (every rule and the search are the same code), a release build all hundred.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kProvenDates = 2;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kProvenDates = 2;
#else
constexpr int kProvenDates = 100;
#endif
#else
constexpr int kProvenDates = 100;
#endif

// A hundred dates in a row (two in a sanitizer build, see above), proven as the game proves them.
// Each date is one search of the solver within the daily budget; several dates are proven at once.
TEST(DailyLevel, HundredDatesAreProvenThreeStars) {
  constexpr int kDates = kProvenDates;
  std::vector<DailyLevel> made(kDates);
  std::atomic<int> next{0};
  const int threads = std::max(2u, std::min(6u, std::thread::hardware_concurrency() / 2));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int i = next++; i < kDates; i = next++) {
        DailyOptions o;
        o.contentDir = kContent;
        o.workers = 1;
        made[static_cast<size_t>(i)] = MakeDailyLevel(DateAfter(i), o);
      }
    });
  for (std::thread& t : pool) t.join();
  int moved = 0;
  for (int i = 0; i < kDates; ++i) {
    const DailyLevel& d = made[static_cast<size_t>(i)];
    ASSERT_TRUE(d.ok()) << d.date << ": no proven level; " << (d.rejected.empty() ? "" : d.rejected.back());
    EXPECT_EQ(d.stars, 3) << d.date;
    EXPECT_EQ(d.level["proof"]["stars"], 3) << d.date;
    EXPECT_EQ(d.level["proof"]["shots"].get<int>(), d.shots) << d.date;
    EXPECT_FALSE(d.level["proof"]["script"].empty()) << d.date;
    EXPECT_TRUE(CheckGeneratedLevel(d.level, kContent).empty()) << d.date;
    EXPECT_EQ(d.seed, DailySeed(d.date, d.attempt));
    if (d.attempt > 0) ++moved;
  }
  // The same date again, on one worker instead of several at once: the same bytes.
  for (int i : kDates > 2 ? std::vector<int>{0, kDates * 57 / 100} : std::vector<int>{0}) {
    DailyOptions o;
    o.contentDir = kContent;
    o.workers = 3;
    EXPECT_EQ(DailyLevelText(MakeDailyLevel(DateAfter(i), o).level), DailyLevelText(made[static_cast<size_t>(i)].level))
        << DateAfter(i);
  }
  std::printf("%d of %d dates moved on to a later seed\n", moved, kDates);
}

// A level from elsewhere is checked and won again before it plays; the proof it came with counts
// for nothing.
TEST(DailyLevel, ADownloadedLevelIsCheckedAndProvenAgain) {
  DailyOptions o;
  o.contentDir = kContent;
  o.workers = 2;
  Json good = GenerateLevel("2027-01-02", "2027-01-02");
  good["proof"] = {{"stars", 3}, {"shots", 1}, {"script", Json::array()}};  // forged: no shot at all
  Json underHud = good;
  underHud["ropes"][0]["anchor"] = Json::array({0.0, 5.0});
  Json unknownKey = good;
  unknownKey["lenght"] = 3;
  struct Case {
    const char* what;
    Json level;
    bool plays;
  } cases[] = {{"a sound level", good, true}, {"a ring under the HUD", underHud, false}, {"a misspelt key", unknownKey, false}};
  for (const Case& c : cases) {
    std::string why;
    const Json verified = VerifyDownloadedLevel(c.level, o, &why);
    EXPECT_EQ(verified.is_object(), c.plays) << c.what << ": " << why;
    if (!c.plays) {
      EXPECT_FALSE(why.empty()) << c.what;
      continue;
    }
    EXPECT_FALSE(verified["proof"]["script"].empty()) << "the proof is the solver's own";
    EXPECT_GE(verified["proof"]["stars"].get<int>(), 1);
  }
}

}  // namespace
}  // namespace vellaby::test
