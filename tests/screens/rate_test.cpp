// Rating: the store page's address from the configured parts, opened through the URL opener
// (never by the test), the "rate_game" flag and userRated, and the analytics events of the home
// screen's buttons.
#include "app/bare_services.h"
#include "platform/online/analytics_events.h"
#include "platform/online/url_opener.h"
#include "progress/adjust_token.h"
#include "progress/config_controller.h"
#include "progress/game_data.h"
#include "progress/prefs.h"
#include "progress/store_page.h"
#include "progress/theme_shop.h"
#include "screens/dialog_db.h"
#include "screens/main_controller.h"
#include "screens/rate_dialog.h"
#include "screens/scene_utils.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// Stands in for the browser. The address is recorded before the answer is given, so a refused
// attempt is counted as well; the error text is written only when the caller passed a place for
// it.
struct RecordingOpener : UrlOpener {
  bool Open(const std::string& url, std::string* error) override {
    urls.push_back(url);
    if (refuse && error) *error = "no handler";
    return !refuse;
  }
  std::vector<std::string> urls;
  bool refuse = false;
};

// Keeps the tokens in order of arrival, repeats included, so a test can check how often an event
// was sent.
struct RecordingEvents : AnalyticsEvents {
  void TrackEvent(const std::string& token) override { tokens.push_back(token); }
  std::vector<std::string> tokens;
};

// The package is percent-encoded byte by byte: a space becomes %20 and "é", two bytes in UTF-8,
// becomes %C3%A9, while letters, digits and "._~-" stay. The host is never encoded: one with a
// slash, "@" or port is refused, as is an empty part.
TEST(StorePageTest, TheAddressIsBuiltFromAPlainHostAndAnEncodedPackage) {
  struct Case {
    std::string host, package, url;
  };
  const std::string page = "/store/apps/details?id=";
  for (const Case& c : {
           Case{"play.google.com", "games.vellaby.archery", "https://play.google.com" + page + "games.vellaby.archery"},
           Case{"play.google.com", "a b&c=d/é", "https://play.google.com" + page + "a%20b%26c%3Dd%2F%C3%A9"},
           Case{"store.example-mirror.org", "x_y~z-1", "https://store.example-mirror.org" + page + "x_y~z-1"},
           Case{"evil.example/phish?", "games.vellaby.archery", ""},
           Case{"user@evil.example", "games.vellaby.archery", ""},
           Case{"host:8080", "games.vellaby.archery", ""},
           Case{"", "games.vellaby.archery", ""},
           Case{"play.google.com", "", ""}}) {
    SCOPED_TRACE(c.host + " / " + c.package);
    std::string error;
    EXPECT_EQ(StorePage::Url(c.host, c.package, &error), c.url);
    // The error is set exactly when there is no address.
    EXPECT_EQ(error.empty(), !c.url.empty());
  }
}

// Installs the recorders before anything else is built, so no test opens a real page or sends a
// real event.
class RateTest : public HeadlessTest {
 protected:
  RateTest() : HeadlessTest(VELLABY_SOURCE_CONTENT) {
    UrlOpener::Install(&opener);
    AnalyticsEvents::Install(&events);
    data = Spawn("GameData")->AddComponent<GameData>();
    data->LoadData({});
    Spawn("Config")->AddComponent<ConfigController>()->config.androidPackageID = "games.vellaby.archery";
    db = Spawn("DialogDB")->AddComponent<DialogDB>();
    // Only the two dialogs these tests open get a prefab; the other slots stay empty.
    db->baseDialogs.resize(22);
    db->baseDialogs[5] = {"prefabs/dialogs/rate_game.json"};
    db->baseDialogs[12] = {"prefabs/dialogs/theme_shop.json"};
    MakeBareServices(engine);
    Frame();
  }
  // The installed pointers refer to members of this fixture, so they must be withdrawn before
  // those are destroyed.
  ~RateTest() override {
    UrlOpener::Install(nullptr);
    AnalyticsEvents::Install(nullptr);
  }
  // A missing key reads as false, so deleting the key is enough to start over as not rated.
  static bool RatedFlag() { return CPlayerPrefs::GetBool(PrefConstants::RATE_GAME, false); }

  RecordingOpener opener;
  RecordingEvents events;
  GameData* data = nullptr;
  DialogDB* db = nullptr;
  const std::string url = "https://play.google.com/store/apps/details?id=games.vellaby.archery";
};

// Both ways open the same page, send one event and set the flag. Only the dialog also sets
// userRated in the save record, hence 0 for "home" and 1 for "dialog".
TEST_F(RateTest, TheHomeButtonSendsThePlayerToTheStoreAndTheRateDialogAlsoMarksTheRecord) {
  struct Case {
    const char* how;
    int userRated;
  };
  for (Case c : {Case{"home", 0}, Case{"dialog", 1}}) {
    SCOPED_TRACE(c.how);
    // Both cases share one fixture, so the flag, the record, its saved copy and the recorders are
    // put back first; otherwise the second case could pass on what the first one left.
    CPlayerPrefs::DeleteKey(PrefConstants::RATE_GAME);
    data->prefData.userRated = 0;
    data->SaveData();
    opener.urls.clear();
    events.tokens.clear();
    if (std::string(c.how) == "home") {
      Spawn("Home")->AddComponent<MainController>()->Rate();
    } else {
      db->Show(DialogType::RateGame, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
      // Lets the dialog finish appearing before it is answered; the second wait lets it close.
      RunFor(0.5);
      SendMessage(db->current->gameObject(), "OnYesClick");
      RunFor(0.5);
      EXPECT_FALSE(db->IsShowing());
    }
    EXPECT_EQ(opener.urls, std::vector<std::string>{url});
    EXPECT_EQ(events.tokens, std::vector<std::string>{AdjustToken::rateus_open});
    EXPECT_TRUE(RatedFlag());
    EXPECT_EQ(data->prefData.userRated, c.userRated);
    // Read back from the stored text, since the value in memory alone would not show that it was
    // saved.
    EXPECT_EQ(ReadSaveText(Prefs::gameData())->userRated, c.userRated);
  }
}

// Checks all the traces a rating leaves: the opened page, the event and the flag.
TEST_F(RateTest, LaterClosesTheRateDialogAndChangesNothing) {
  db->Show(DialogType::RateGame, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  RunFor(0.5);
  SendMessage(db->current->gameObject(), "OnNoClick");
  RunFor(0.5);
  EXPECT_FALSE(db->IsShowing());
  EXPECT_TRUE(opener.urls.empty());
  EXPECT_TRUE(events.tokens.empty());
  EXPECT_FALSE(RatedFlag());
}

// Two different failures, each logged as one error. First the opener refuses a valid address,
// which is still recorded; then the empty package yields no address, so the opener is not called
// and the count stays at one.
TEST_F(RateTest, APageThatCannotBeOpenedIsLogged) {
  opener.refuse = true;
  SceneUtils::RateGame();
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  ConfigController::Ins()->config.androidPackageID.clear();
  SceneUtils::RateGame();
  EXPECT_EQ(opener.urls.size(), 1u) << "no address, nothing to open";
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

// The first press goes through the message name "OpenThemShop", as a scene button would send it,
// and the next calls the method directly. The dialog pointer and the stack size show that the open
// shop is neither replaced nor covered.
TEST_F(RateTest, TheThemeShopButtonReportsTheVisitAndOpensTheShopUnlessADialogIsOpen) {
  Spawn("ThemeShop")->AddComponent<ThemeShop>();
  auto* home = Spawn("Home")->AddComponent<MainController>();
  SendMessage(home->gameObject(), "OpenThemShop");
  EXPECT_EQ(events.tokens, std::vector<std::string>{AdjustToken::shop_inventory_open});
  ASSERT_TRUE(db->IsShowing(DialogType::ThemeShop));
  Dialog* shopDialog = db->current.Get();
  home->OpenThemeShop();
  EXPECT_EQ(db->current.Get(), shopDialog);
  EXPECT_EQ(db->dialogs.size(), 1u) << "the second shop is refused";
  home->OpenSkinShop();  // no skin shop in this build yet: logged, nothing opens
  EXPECT_EQ(db->current.Get(), shopDialog);
  EXPECT_EQ(events.tokens.size(), 2u);
}

}  // namespace
}  // namespace vellaby::test
