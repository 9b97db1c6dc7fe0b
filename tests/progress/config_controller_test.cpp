// The configuration in force: the asset, or a stored override that reads as a GameConfig.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/storage/pref_store.h"
#include "progress/config_controller.h"
#include "progress/preferences.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// Each test stores a text under "game_config", spawns a controller and looks at the config it ends
// up with. Make fills in the asset's values before Awake reads the store, so the text has to be
// stored before Make is called. The values 10 and "asset.id" show which source won: they survive
// when the override is refused and vanish when it is taken. The last test needs no controller and
// passes the real asset file through GameConfig's own field description.
class ConfigControllerTest : public HeadlessTest {
 protected:
  ConfigController* Make() {
    return Spawn("Config")->AddComponent<ConfigController>([](ConfigController& c) {
      c.config.coinsPerStar = 10;  // what content sets, before Awake reads the override
      c.config.androidPackageID = "asset.id";
    });
  }
};

TEST_F(ConfigControllerTest, AbsentOrUnreadableOverridesLeaveTheAsset) {
  // The entries fail at different stages: "{not json" does not parse, "[1, 2]" and "42" parse but
  // are no objects, and 2.5 is a number but not a whole one. 1e400 is beyond a double, while 1e300
  // fits a double but no int.
  const std::optional<std::string> bad[] = {
      std::nullopt, "{not json", "[1, 2]", R"({"coinsPerStar": "ten"})", R"({"coinsPerStar": 2.5})",
      "42", R"({"coinsPerStar": 1e400})", R"({"coinsPerStar": 1e300})",
      R"({"languagesSupport": [[10]]})", R"({"languagesSupport": [1e10]})",
      // Nested far deeper than any reader walks: refused while parsing, before a walk could
      // overflow the stack.
      R"({"languagesSupport": )" + std::string(50000, '[') + std::string(50000, ']') + "}",
      R"({"extra": )" + std::string(50000, '[') + std::string(50000, ']') + "}"};
  for (const auto& text : bad) {
    if (text) PlayerPrefs::SetString("game_config", *text);
    else PlayerPrefs::DeleteKey("game_config");
    ConfigController* c = Make();
    EXPECT_EQ(c->config.coinsPerStar, 10) << (text ? text->substr(0, 60) : "absent");
    EXPECT_EQ(c->config.androidPackageID, "asset.id");
    Destroy(c->gameObject());
    Frame();
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // The log gathers over the whole loop, so twelve entries, one of them absent, give eleven
  // messages.
  EXPECT_EQ(log.Count("the stored \"game_config\" override is not used"), static_cast<int>(std::size(bad)) - 1)
      << "each unreadable override is named once in the log; an absent one says nothing";
}

TEST_F(ConfigControllerTest, CountsAndAmountsOutOfRangeAreRefusedByName) {
  struct Case {
    const char* text;
    const char* named;
  } cases[] = {{R"({"coinsPerStar": 2147483647})", "coinsPerStar"},
               {R"({"coinsPerStar": -1})", "coinsPerStar"},
               {R"({"startingCoins": 1000000000})", "startingCoins"},
               {R"({"iapFreeCoins": -5})", "iapFreeCoins"},
               {R"({"minAdsCoins": 50, "maxAdsCoins": 20})", "maxAdsCoins"},
               {R"({"maxAdsCoins": 2147483647})", "maxAdsCoins"},
               {R"({"adsPerWin": -1})", "adsPerWin"},
               {R"({"adPeriod": 2147483647})", "adPeriod"}};
  for (auto c : cases) {
    PlayerPrefs::SetString("game_config", c.text);
    // Names recur among the cases and the log is not cleared, so the count is taken before each
    // load: the second coinsPerStar case goes from 1 to 2.
    const int warnings = log.Count(c.named);
    ConfigController* conf = Make();
    // This holds for the cases naming other fields too: had {"adsPerWin": -1} been accepted,
    // coinsPerStar would have fallen to its default of 0.
    EXPECT_EQ(conf->config.coinsPerStar, 10) << c.text << ": the asset stays in force";
    EXPECT_EQ(log.Count(c.named), warnings + 1) << c.text;
    Destroy(conf->gameObject());
    Frame();
  }
  // One less than the 1000000000 refused above, and a minimum equal to its maximum.
  PlayerPrefs::SetString("game_config", R"({"coinsPerStar": 999999999, "minAdsCoins": 7, "maxAdsCoins": 7})");
  EXPECT_EQ(Make()->config.coinsPerStar, 999999999) << "the bounds themselves are allowed";
}

TEST_F(ConfigControllerTest, AnOverrideReplacesTheWholeRecordAndIsStoredInTheClear) {
  ConfigController* c = Make();
  c->ApplyConfig(R"({"adsPerWin": 4, "languagesSupport": [10, 14], "leaderboardId": "lb", "extra": 1})");
  EXPECT_EQ(c->config.adsPerWin, 4);
  EXPECT_EQ(c->config.languagesSupport,
            (std::vector<SystemLanguage>{SystemLanguage::English, SystemLanguage::French}));
  EXPECT_EQ(c->config.coinsPerStar, 0) << "members the text leaves out take their defaults";
  EXPECT_EQ(c->config.androidPackageID, "");
  // The text is kept as given, with the member "extra" still in it, not rewritten from the parsed
  // record.
  EXPECT_EQ(PlayerPrefs::GetString("game_config"),
            R"({"adsPerWin": 4, "languagesSupport": [10, 14], "leaderboardId": "lb", "extra": 1})");
  EXPECT_EQ(CPlayerPrefs::GetString("game_config", "", PrefCipherMode::Plain),
            PlayerPrefs::GetString("game_config"));
  EXPECT_EQ(c->KeyPref(), "game_config");
}

TEST_F(ConfigControllerTest, TheAssetFileLoadsEveryField) {
  HeadlessTest* self = this;
  (void)self;
  GameConfig cfg;
  const Json doc = engine.resources().LoadJson(VELLABY_SOURCE_CONTENT "/config/game_config.json");
  ReadFields(doc, [&](Fields& f) { cfg.Describe(f); }, nullptr, "game_config.json");
  EXPECT_GT(cfg.coinsPerStar, 0);
  EXPECT_FALSE(cfg.languagesSupport.empty());
  // Written back, every setting of the file comes out as it was read: none was dropped on the way.
  Json out = WriteFields([&](Fields& f) { cfg.Describe(f); }, nullptr);
  // The walk goes over the file's keys, so a key that Describe does not know fails here, while a
  // field missing from the file goes unnoticed.
  for (auto it = doc.begin(); it != doc.end(); ++it) EXPECT_EQ(out[it.key()], it.value()) << it.key();
}

}  // namespace
}  // namespace vellaby::test
