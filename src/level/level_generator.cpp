#include "level/level_generator.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "platform/core/content_error.h"
#include "platform/core/resources.h"

namespace fs = std::filesystem;

namespace vellaby {

namespace {

// Positions are whole tenths of a unit until they are written.
using Tenths = int;
Json Units(Tenths t) { return t / 10.0; }
Json Point(Tenths x, Tenths y) { return Json::array({Units(x), Units(y)}); }

// The world the rules place things in, in tenths (the camera shows x from -96 to 96 and y from
// -54 to 54; the ground's top is at -42 in every theme).
constexpr Tenths kGround = -42;
constexpr Tenths kArcherLeft = -78, kArcherRight = -66;
// Rings hang right of the middle of the bow's range and below the HUD's top row; the time bar
// reaches lower over the middle of the view.
constexpr Tenths kRingLeft = -25, kRingRight = 75;
constexpr Tenths kRingLow = 24, kRingHigh = 40;
constexpr Tenths kTimeBarLeft = -30, kTimeBarRight = 40, kUnderTimeBar = 33;
// Two rings at least this far apart: two characters swinging never meet.
constexpr Tenths kRingSpacing = 22;
// A character's feet stay this far above the ground, and above a ledge under it.
constexpr Tenths kFeetClearance = 7;

// A character's lowest point below its ring for `pieces` rope pieces, in tenths, rounded up
// (GeometryOf: 1.25 * (0.25 * pieces + 0.62 + 0.48) units).
Tenths DropOf(int pieces) { return (125 * (25 * pieces + 110) + 999) / 1000; }

const char* const kCharacters[] = {"farmer", "girl"};
const char* const kDecor[] = {"prefabs/level/crate.json", "prefabs/level/barrel.json"};

struct Ring {
  Tenths x = 0, y = 0;
  int pieces = 0;
};

}  // namespace

uint64_t LevelRandom::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int LevelRandom::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
  return lo + static_cast<int>(Next() % span);
}

uint64_t SeedHash(const std::string& seed) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : seed) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

std::string DailySeed(const std::string& date, int attempt) {
  return attempt <= 0 ? date : date + "#" + std::to_string(attempt);
}

bool IsDailyDate(const std::string& d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (d[i] < '0' || d[i] > '9') return false;
  const int y = std::stoi(d.substr(0, 4)), m = std::stoi(d.substr(5, 2)), day = std::stoi(d.substr(8, 2));
  if (y < 1970 || m < 1 || m > 12 || day < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return day <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

Json GenerateLevel(const std::string& seed, const std::string& date) {
  LevelRandom rng(SeedHash(seed));
  const int theme = rng.Range(0, kDailyThemes - 1);
  const Tenths archerX = rng.Range(kArcherLeft, kArcherRight);

  // One to three rings, left to right, spaced; a wider level for more of them.
  const int count = std::min(3, 1 + rng.Range(0, 2) + (rng.Chance(30) ? 1 : 0));
  std::vector<Ring> rings;
  Tenths x = rng.Range(kRingLeft, kRingLeft + 30);
  for (int i = 0; i < count; ++i) {
    const Tenths room = kRingRight - x - (count - 1 - i) * kRingSpacing;
    if (room < 0) break;
    Ring r;
    r.x = x + rng.Range(0, std::min<Tenths>(room, 35));
    const bool underBar = r.x >= kTimeBarLeft && r.x <= kTimeBarRight;
    r.y = rng.Range(kRingLow, underBar ? kUnderTimeBar : kRingHigh);
    // The rope is as long as the ring is high allows, from 3 pieces up to 9.
    int most = 9;
    while (most > 3 && r.y - DropOf(most) < kGround + kFeetClearance + 10) --most;
    r.pieces = rng.Range(3, most);
    rings.push_back(r);
    x = r.x + kRingSpacing;
  }

  Json level = Json::object();
  level["theme"] = theme;
  level["level"] = kDailyLevelIndex;
  level["name"] = "Daily " + date;
  level["comment"] = "Generated from the seed \"" + seed + "\".";
  level["archer"] = Point(archerX, kGround);

  Json ropes = Json::array();
  int farmers = 0, girls = 0;
  for (size_t i = 0; i < rings.size(); ++i) {
    const std::string who = kCharacters[rng.Range(0, 1)];
    const int n = who == "farmer" ? ++farmers : ++girls;
    ropes.push_back({{"id", n == 1 ? who : who + std::to_string(n)},
                     {"character", who},
                     {"anchor", Point(rings[i].x, rings[i].y)},
                     {"length", rings[i].pieces}});
  }
  level["ropes"] = ropes;

  // A low wall between the bow and the first rope: the flat shot meets it, the lob goes over.
  Json walls = Json::array();
  const Tenths firstRing = rings.front().x;
  if (rng.Chance(55) && firstRing - archerX > 50) {
    const Tenths wx = rng.Range(archerX + 25, std::max(archerX + 25, firstRing - 20));
    walls.push_back({{"name", "Wall"}, {"x", Units(wx)}, {"bottom", Units(kGround)}, {"height", rng.Range(1, 3)}});
  }
  level["walls"] = walls;

  // A ledge under one character, a floor it drops onto when its rope is cut.
  Json platforms = Json::array();
  if (rng.Chance(40)) {
    const Ring& r = rings[static_cast<size_t>(rng.Range(0, static_cast<int>(rings.size()) - 1))];
    const Tenths feet = r.y - DropOf(r.pieces);
    const Tenths top = feet - rng.Range(kFeetClearance, kFeetClearance + 10);
    if (top - 2 > kGround + 15)
      platforms.push_back({{"name", "Ledge"}, {"position", Point(r.x, top - 2)}, {"tiles", rng.Range(1, 2)}});
  }
  level["platforms"] = platforms;

  // A crate or a barrel on the ground, clear of the characters' columns and the bow.
  Json props = Json::array();
  const int decor = rng.Range(0, 2);
  for (int i = 0; i < decor; ++i) {
    const Tenths px = rng.Range(archerX + 20, 85);
    const bool clear = std::all_of(rings.begin(), rings.end(), [&](const Ring& r) { return std::abs(r.x - px) > 10; });
    if (!clear) continue;
    props.push_back({{"template", kDecor[rng.Range(0, 1)]},
                     {"name", "Decor " + std::to_string(i)},
                     {"position", Point(px, -39)}});
  }
  level["props"] = props;
  return level;
}

LevelDesc ReadGeneratedLevel(const Json& level, const std::string& contentDir) {
  // The reader takes files (and names them in its messages): the description goes through a
  // file of its own, removed once read.
  static std::atomic<int> files{0};
  const fs::path tmp = fs::temp_directory_path() / fmt::format("vellaby-level-{}-{}.json", getpid(), files++);
  Json doc = level;
  if (doc.is_object()) doc.erase("proof");  // what the solver found is no part of the layout
  {
    std::ofstream out(tmp);
    out << doc.dump();
  }
  std::error_code ec;
  try {
    LevelDesc d = ReadLevelDesc(tmp.string());
    fs::remove(tmp, ec);
    d.file = (fs::path(contentDir) / "levels" / fmt::format("theme_{}", d.theme) / "daily.json").string();
    return d;
  } catch (...) {
    fs::remove(tmp, ec);
    throw;
  }
}

Json CompileGeneratedLevel(const Json& level, const std::string& contentDir) {
  const LevelDesc d = ReadGeneratedLevel(level, contentDir);
  const ThemeDesc theme = ReadThemeDesc(ThemeFileFor(d.file));
  Json scene = CompileLevel(d, theme, contentDir);
  const std::string settingPath = (fs::path(contentDir) / theme.setting).string();
  Json setting = ParseJson(Resources::ReadFile(settingPath, theme.setting), theme.setting);
  const Json limits = setting.value("arrowLimits", Json::array());
  if (!limits.is_array() || static_cast<int>(limits.size()) <= d.level)
    throw ContentError(theme.setting + ": arrowLimits has no entry for level " + std::to_string(d.level));
  // The game reads the arrows of the player's current level: every entry is this level's.
  Json arrows = Json::array();
  for (size_t i = 0; i < limits.size(); ++i) arrows.push_back(limits[static_cast<size_t>(d.level)]);
  setting["arrowLimits"] = arrows;
  for (Json& o : scene["objects"]) {
    if (o.value("name", "") != "GameManager") continue;
    for (Json& c : o["components"])
      if (c.value("type", "") == "GameManager") {
        c["data"] = setting;
        c["keepsRecord"] = false;
      }
  }
  scene["name"] = d.name.empty() ? "Daily level" : d.name;
  return scene;
}

}  // namespace vellaby
