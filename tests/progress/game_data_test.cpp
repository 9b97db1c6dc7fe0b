#include <sqlite3.h>

#include <algorithm>
#include <functional>

#include "platform/online/cloud_backup.h"
#include "platform/storage/pref_store.h"
#include "progress/pref_cipher.h"
#include "progress/prefs.h"
#include "progress_fixture.h"
#include "support/disk_faults.h"

namespace vellaby::test {
namespace {

using GameDataTest = ProgressTest;

// The unlocked flag only goes up: "1" is appended locked, turned to true, and the later false is
// ignored.
TEST_F(GameDataTest, AnItemOnceUnlockedStaysUnlocked) {
  std::vector<BaseItemPref> items;
  GameData::UpdateItemPref(items, "1", false);
  EXPECT_EQ(items, (std::vector<BaseItemPref>{{"1", false}})) << "a missing id is appended";
  GameData::UpdateItemPref(items, "1", true);
  GameData::UpdateItemPref(items, "1", false);
  GameData::UpdateItemPref(items, "2", true);
  EXPECT_EQ(items, (std::vector<BaseItemPref>{{"1", true}, {"2", true}}));
  // The result points into the vector itself, so it must not be held across an update that may
  // append.
  EXPECT_EQ(GameData::GetItemPref(items, "2"), &items[1]);
  EXPECT_EQ(GameData::GetItemPref(items, "3"), nullptr);
}

// The form that takes an unlocked flag appends a missing level, while the form with stars alone
// changes only a level that is there. Both keep the higher star count: "0_0" holds 3 and ignores
// the 1 and then the 2.
TEST_F(GameDataTest, ALevelNeverLocksAgainAndItsStarsNeverDrop) {
  GameData* data = MakeGameData();
  data->UpdateLevelPref("0_0", true, 3);
  data->UpdateLevelPref("1_0", false, 1);

  data->UpdateLevelPref("0_0", false, 1);
  data->UpdateLevelPref("0_0", 2);
  // Both parts may rise in one call: locked with 1 star becomes unlocked with 2.
  data->UpdateLevelPref("1_0", true, 2);
  data->UpdateLevelPref("9_9", 3);  // no such entry: nothing is made
  EXPECT_EQ(data->prefData.levelData,
            (std::vector<LevelPref>{{"0_0", true, 3}, {"1_0", true, 2}}));
  data->UpdateLevelPref("1_0", 3);
  EXPECT_EQ(data->GetLevelPref("1_0")->stars, 3);
  EXPECT_EQ(data->GetLevelPref("2_0"), nullptr);
}

// The "_time" ending is added on lookup as well as on update, so callers pass the bare name.
// Asking for "daily_gift_time" finds nothing, as that would be looked up with the ending twice. A
// second update replaces the value, which leaves two entries after three calls.
TEST_F(GameDataTest, ATimedActionIsKeptUnderItsNameWithTime) {
  GameData* data = MakeGameData();
  EXPECT_EQ(data->GetAction("daily_gift"), nullptr);
  data->UpdateAction("daily_gift", "100.5");
  data->UpdateAction("daily_gift", "200.25");
  data->UpdateAction("rate", "3");
  ASSERT_EQ(data->prefData.timeActions.size(), 2u);
  EXPECT_EQ(data->prefData.timeActions[0], TimeActionPref("daily_gift_time", "200.25"));
  ASSERT_NE(data->GetAction("daily_gift"), nullptr);
  EXPECT_EQ(data->GetAction("daily_gift")->value, "200.25");
  EXPECT_EQ(data->GetAction("daily_gift_time"), nullptr);
}

// The run starts at position themId * maxLevel and covers total entries, whatever their ids say.
// Theme 1 with maxLevel 3 starts at position 3 and adds 1 and 2, as the locked entry between them
// is skipped.
TEST_F(GameDataTest, TotalStartsCountsUnlockedEntriesOfARunByPosition) {
  GameData* data = MakeGameData();
  EXPECT_EQ(data->TotalStarts(0, 10, 10), 0);
  // Two themes of three levels; 2_0 holds stars while locked and counts nothing.
  data->prefData.levelData = {{"0_0", true, 3}, {"1_0", true, 2}, {"2_0", false, 3},
                              {"0_1", true, 1}, {"1_1", false, 0}, {"2_1", true, 2}};
  struct Case {
    int themId, total, maxLevel, expected;
  } cases[] = {{0, 3, 3, 5}, {1, 3, 3, 3}, {0, 6, 3, 8}, {0, 6, 10, 8}, {0, 0, 3, 0},
               {0, -2, 3, 0}, {1, 10, 3, 3}, {2, 3, 3, 0}, {-1, 4, 3, 3}, {0, 1, 3, 3}};
  // Positions outside the list are passed over. For {-1, 4, 3} the run covers -3 to 0, so only the
  // first entry counts and gives 3; {2, 3, 3} starts at 6, past the end, and gives 0. A zero or
  // negative total is an empty run.
  for (auto c : cases)
    EXPECT_EQ(data->TotalStarts(c.themId, c.total, c.maxLevel), c.expected)
        << c.themId << " " << c.total << " " << c.maxLevel;
}

TEST_F(GameDataTest, TokensAndTheBestScore) {
  GameData* data = MakeGameData();
  data->prefData.token = 50;
  EXPECT_TRUE(data->IsEnoughToken(50));
  EXPECT_FALSE(data->IsEnoughToken(51));
  data->SetBestScore(10);
  data->SetBestScore(4);
  EXPECT_EQ(data->prefData.highScore, 10);
}

TEST_F(GameDataTest, CoinsSaturateAtTheMaximumAndNeverGoBelowNone) {
  constexpr int kMax = PrefData::kMaxToken;
  constexpr long long kBig = 2147483647LL;
  GameData* data = MakeGameData();
  struct Case {
    int token;
    long long amount;
    int expected;
  } cases[] = {{5, 30, 35},           {kMax - 1, 1, kMax},      {kMax - 1, 2, kMax},
               {kMax, kBig, kMax},    {kMax, kBig * kBig, kMax}, {0, -1, 0},
               {10, -kBig * kBig, 0}, {kMax, -kMax, 0},         {2147483647, 28, kMax},
               {-2147483647 - 1, -1, 0}};
  for (auto c : cases) {
    data->prefData.token = c.token;
    data->AddToken(c.amount);
    EXPECT_EQ(data->prefData.token, c.expected) << c.token << " + " << c.amount;
  }

  data->prefData.token = 500;
  EXPECT_FALSE(data->SpendToken(501));
  EXPECT_FALSE(data->SpendToken(-2147483647 - 1)) << "a negative price would pay the player";
  EXPECT_EQ(data->prefData.token, 500);
  EXPECT_TRUE(data->SpendToken(500));
  EXPECT_EQ(data->prefData.token, 0);
}

TEST_F(GameDataTest, ARecordOutsideTheCoinRangeIsReadAsTheNearestCountWithOneWarning) {
  struct Case {
    const char* text;
    int token;
    bool warns;
  } cases[] = {{R"({"token": 2147483647})", PrefData::kMaxToken, true},
               {R"({"token": 1000000000})", PrefData::kMaxToken, true},
               {R"({"token": -2147483648})", 0, true},
               {R"({"token": 999999999})", PrefData::kMaxToken, false},
               {R"({"token": 0})", 0, false}};
  for (auto c : cases) {
    GameData* data = MakeGameData();
    const int warnings = log.Count(LogLevel::Warning);
    data->LoadData(c.text);
    EXPECT_EQ(data->prefData.token, c.token) << c.text;
    EXPECT_EQ(log.Count(LogLevel::Warning) - warnings, c.warns ? 1 : 0) << c.text;
    Destroy(data->gameObject());
    Frame();
  }
}

TEST_F(GameDataTest, NothingIsSavedBeforeARecordHasBeenLoaded) {
  // The stored text names one member only, so a save would show even with the same token:
  // WriteSaveText writes the record in its own form.
  Prefs::SetGameData(R"({"token": 900})");
  GameData* data = MakeGameData();
  data->prefData.token = 1;
  data->SaveData();
  EXPECT_EQ(Prefs::gameData(), R"({"token": 900})");
  EXPECT_TRUE(log.Contains("not been loaded"));

  data->LoadLocal();
  EXPECT_EQ(data->prefData.token, 900);
  data->SaveData();
  EXPECT_EQ(Prefs::gameData(), WriteSaveText(data->prefData));
}

TEST_F(GameDataTest, TheFirstRunStartsFromDefaultsAndSavesThem) {
  GameData* data = MakeGameData();
  int inits = 0, locals = 0;
  data->OnInit.Add([&] {
    ++inits;
    EXPECT_EQ(Prefs::gameData(), "") << "OnInit comes before the first save";
  });
  data->OnLocalLoaded.Add([&] { ++locals; });
  data->LoadLocal();
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(locals, 1);
  EXPECT_EQ(data->prefData.musicVol, 0.8f);
  EXPECT_EQ(data->prefData.soundVol, 1.0f);
  EXPECT_EQ(data->prefData.gameLevel, 1);
  EXPECT_EQ(Prefs::gameData(), WriteSaveText(data->prefData));
}

TEST_F(GameDataTest, AStoredRecordIsLoadedEvenWhileTheFirstRunFlagIsSet) {
  // A start straight into a level leaves the flag set (the home screen clears it); what was won
  // there must not be reset by the next start.
  for (bool firstTime : {true, false}) {
    SCOPED_TRACE(firstTime);
    Prefs::SetIsFirstTime(firstTime);
    Prefs::SetGameData(R"({"musicVol": 0.3, "token": 120, "levelData": [{"stars": 2, "id": "0_0", "unlocked": 1}]})");
    GameData* data = MakeGameData();
    int inits = 0;
    data->OnInit.Add([&] { ++inits; });
    data->LoadLocal();
    EXPECT_EQ(inits, 0);
    EXPECT_EQ(data->prefData.token, 120);
    EXPECT_EQ(data->prefData.musicVol, 0.3f);
    EXPECT_EQ(data->prefData.levelData.at(0).stars, 2);
    Destroy(data->gameObject());
    Frame();
  }
}

// Unlike a first run, nothing is written here, yet the record counts as loaded.
TEST_F(GameDataTest, AfterTheFirstRunAnEmptyStoreLeavesTheFreshRecord) {
  Prefs::SetIsFirstTime(false);
  GameData* data = MakeGameData();
  data->LoadLocal();
  EXPECT_EQ(data->prefData, PrefData{});
  EXPECT_FALSE(CPlayerPrefs::HasKey("game_data"));
  EXPECT_TRUE(data->dataLoaded());
}

// --- unreadable records: kept exactly, one copy per occurrence, and the run still saves ---

/// The store on disk, so that a fixture can put values there as another program (or an older
/// build) would have: of any kind, in any storage class.
class KeptRecordTest : public ProgressTest {
 protected:
  // The engine gets a bare pointer; the fixture owns the store and must outlive that use.
  KeptRecordTest() : store(PrefStore::Open(TempDir() + "/prefs.db")) { engine.SetPrefs(store.get()); }
  ~KeptRecordTest() override {
    // The objects go first, while the store is still in place for whatever they do as they are
    // destroyed. The engine then lets go of the pointer before the store member is freed, which
    // happens after this body.
    engine.world().DestroyAllNow();
    engine.SetPrefs(nullptr);
  }
  /// `value` is SQL: the kind, then the value.
  void PutRaw(const std::string& value) {
    // A second connection to the same file writes around PrefStore and its sealing. The value is
    // pasted into the statement, so callers supply their own quotes.
    sqlite3* db = nullptr;
    sqlite3_open((TempDir() + "/prefs.db").c_str(), &db);
    std::string sql = "INSERT OR REPLACE INTO prefs VALUES ('game_data', " + value + ")";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }
  std::vector<std::string> KeptKeys() const {
    std::vector<std::string> kept;
    // rfind with position 0 tests for a prefix: a key counts only if it starts with the unreadable
    // key and a dash.
    for (const auto& k : store->Keys())
      if (k.rfind(std::string(GameData::kUnreadableKey) + "-", 0) == 0) kept.push_back(k);
    return kept;
  }
  /// What a kept copy of a text offered to LoadData holds: the text, sealed as "game_data".
  std::optional<std::string> Opened(const std::string& key) const {
    // The key name takes part in the sealing, so a copy is opened with the name "game_data" and
    // not with the key it is kept under.
    return PrefCipher::Unseal(PrefConstants::GAME_DATA, store->GetString(key), PrefSalts::Current());
  }
  // Stands for a new start of the game: the old instance goes and a fresh one is made, while the
  // store keeps its contents.
  GameData* Restart() {
    if (GameData::HasInstance()) {
      Destroy(GameData::Ins()->gameObject());
      Frame();
    }
    return MakeGameData();
  }
  std::unique_ptr<PrefStore> store;
};

TEST_F(KeptRecordTest, AnUnreadableStoredRecordIsKeptExactlyAndEachOccurrenceGetsItsOwnCopy) {
  // With the flag cleared, the defaults checked below come from the failed load and not from a
  // first run.
  Prefs::SetIsFirstTime(false);
  struct Case {
    const char* what;
    std::string sql;  // kind, value; empty: a text sealed by the game
    std::string sealed;
    // Rows with SQL go in through PutRaw; those without are sealed by Prefs, so they open properly
    // and fail only as JSON or as a record. The last row checks just the words that the other
    // stored-value causes share.
    const char* cause;  // what the one warning says is wrong
  } cases[] = {{"not Base64", "3, '%%% not base64'", "", "the stored value is not valid Base64"},
               {"not JSON", "", "{\"token\": 5", "not valid JSON"},
               {"a member of the wrong type", "", R"({"token": "five"})", "token"},
               {"an int", "1, 640", "", "the stored value is not a text"},
               {"a float", "2, 0.25", "", "the stored value is not a text"},
               {"a kind no game writes", "7, 'from another build'", "", "the stored value is not a text"},
               {"a blob with a zero byte", "3, x'7b00ff7d'", "", "the stored value is not valid Base64"},
               {"nothing at all", "3, NULL", "", "the stored value "}};
  std::vector<std::pair<std::string, PrefStore::Stored>> keptSoFar;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.sql.empty()) Prefs::SetGameData(c.sealed);
    else PutRaw(c.sql);
    auto original = store->Raw(PrefConstants::GAME_DATA);
    ASSERT_TRUE(original);
    GameData* data = Restart();
    // Cleared after the restart, so that the single line expected below can only come from
    // LoadLocal.
    log.Clear();
    data->LoadLocal();

    auto kept = KeptKeys();
    ASSERT_EQ(kept.size(), keptSoFar.size() + 1) << "one new copy, none replaced";
    std::string fresh;
    for (const auto& k : kept)
      if (std::none_of(keptSoFar.begin(), keptSoFar.end(), [&](auto& p) { return p.first == k; }))
        fresh = k;
    // Raw values are compared, so the copy must match the original as stored, without being opened
    // or sealed again.
    EXPECT_EQ(store->Raw(fresh), original);
    // One line that says both why the record was refused and where its copy is.
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_NE(lines[0].text.find(c.cause), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find(fresh), std::string::npos) << lines[0].text;
    for (const auto& [key, value] : keptSoFar) EXPECT_EQ(store->Raw(key), value) << key;
    keptSoFar.emplace_back(fresh, *original);

    EXPECT_EQ(data->prefData.musicVol, 0.8f) << "starts from first-run defaults";
    // The defaults have already replaced the bad value, which is why the copy has to be made
    // before this save.
    EXPECT_EQ(Prefs::gameData(), WriteSaveText(data->prefData));
  }
}

TEST_F(KeptRecordTest, AFailedLoadBeforeAnyRecordStartsFromDefaultsAndTheRunSaves) {
  const std::string bad = R"({"token": 5, "levelData": [{"stars": "three"}]})";
  GameData* data = MakeGameData();
  int inits = 0;
  data->OnInit.Add([&] { ++inits; });
  data->LoadData(bad);
  EXPECT_EQ(inits, 1);
  EXPECT_TRUE(data->dataLoaded());
  EXPECT_EQ(data->prefData.musicVol, 0.8f);
  EXPECT_TRUE(log.Contains("levelData[0].stars"));

  data->prefData.token = 35;  // a win later in the run
  data->SaveData();
  EXPECT_EQ(Prefs::gameData(), WriteSaveText(data->prefData));
  ASSERT_EQ(KeptKeys().size(), 1u);
  EXPECT_EQ(Opened(KeptKeys()[0]), bad) << "the text given is kept as \"game_data\" would hold it";
  EXPECT_TRUE(log.Contains(KeptKeys()[0]));
  EXPECT_EQ(log.Count("was not saved"), 0);
}

// What decides is whether the store holds readable progress this run has not loaded. If so, the
// save is refused and the record stays. If the stored value is unreadable, its copy is already
// kept and the save may replace it.
TEST_F(KeptRecordTest, ASaveIsRefusedOnlyWhereItWouldReplaceStoredProgress) {
  const std::string progress = R"({"musicVol": 0.5, "token": 640})";
  const std::string bad = "{\"token\": ";
  struct Case {
    const char* what;
    std::function<void(GameData*)> setUp;  // from a store and a fresh GameData to the first save
    bool saves;
    size_t keptCopies;
  } cases[] = {
      // A cloud text that does not read, while the store holds progress never loaded here.
      {"another text fails over a readable stored record",
       [&](GameData* d) {
         Prefs::SetGameData(progress);
         // The one copy is of the text that failed; the stored progress is left where it is.
         d->LoadData(bad);
       },
       false, 1},
      // The caller read the stored text back and handed it over: the copy kept is that record.
      {"the stored text itself fails",
       [&](GameData* d) {
         Prefs::SetGameData(bad);
         // The failed text and the stored value are the same record, so one copy is kept, not two.
         d->LoadData(Prefs::gameData());
       },
       true, 1},
      // A stored value that does not open reads as empty; it is kept before the first save.
      {"an empty text over a value that does not open",
       [&](GameData* d) {
         PutRaw("3, 'not sealed at all'");
         d->LoadData(Prefs::gameData());
       },
       true, 1},
      {"an empty text over a readable stored record",
       [&](GameData* d) {
         Prefs::SetGameData(progress);
         // An empty text holds nothing worth keeping, hence no copy, but it does not count as
         // loading the stored progress either.
         d->LoadData({});
       },
       false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so that keptCopies counts from zero.
    store->DeleteAll();
    GameData* data = Restart();
    log.Clear();
    c.setUp(data);
    // Taken after the load and before the save, so it shows what SaveData alone does. The
    // comparison with progress further down also covers the load.
    auto before = store->Raw(PrefConstants::GAME_DATA);
    data->prefData.token = 35;
    data->SaveData();
    EXPECT_EQ(KeptKeys().size(), c.keptCopies);
    if (c.saves) {
      EXPECT_EQ(Prefs::gameData(), WriteSaveText(data->prefData));
      EXPECT_EQ(log.Count("was not saved"), 0);
    } else {
      EXPECT_EQ(store->Raw(PrefConstants::GAME_DATA), before);
      EXPECT_EQ(Prefs::gameData(), progress);
      EXPECT_TRUE(log.Contains("was not saved: the record stored under \"game_data\" was not "
                               "loaded in this run"));
    }
  }
}

// A cloud that keeps sending a text that is not a save record (and refuses the local one in its
// place) is asked again at every start: the store must not grow a copy each time.
TEST_F(KeptRecordTest, KeptCopiesHoldEachTextOnceAndStayBoundedKeepingTheNewestLocalOne) {
  Prefs::SetIsFirstTime(false);
  PutRaw("3, 'progress that no longer opens'");
  auto start = [&](const std::string& cloudText) {
    GameData* data = Restart();
    data->AsyncData([cloudText](std::function<void(std::optional<std::string>)> done) { done(cloudText); });
    for (int i = 0; i < 5 && !data->isDataReady; ++i) Frame();
    ASSERT_TRUE(data->isDataReady);
  };
  auto kept = [&] {
    std::vector<std::string> keys = store->KeysUnder(GameData::kUnreadableKey);
    for (auto& k : store->KeysUnder(GameData::kReplacedKey)) keys.push_back(k);
    return keys;
  };
  start("[1,2");
  const std::vector<std::string> first = kept();
  ASSERT_EQ(first.size(), 2u) << "the local value and the cloud text";
  std::string local;
  for (const auto& k : first)
    if (k.rfind(std::string(GameData::kUnreadableCloudKey) + "-", 0) != 0) local = k;
  ASSERT_FALSE(local.empty());
  EXPECT_EQ(store->GetString(local), "progress that no longer opens");
  const auto localValue = store->Raw(local);

  for (int i = 0; i < 4; ++i) start("[1,2");
  EXPECT_EQ(kept(), first) << "the same text is kept once";
  EXPECT_TRUE(log.Contains("is already kept under"));

  std::string newest;
  for (int i = 0; i < 2 * GameData::kMaxKeptCopies; ++i) {
    start("[1,2," + std::to_string(i));
    EXPECT_LE(kept().size(), static_cast<size_t>(GameData::kMaxKeptCopies));
  }
  const auto last = kept();
  EXPECT_EQ(last.size(), static_cast<size_t>(GameData::kMaxKeptCopies));
  EXPECT_EQ(store->Raw(local), localValue) << "the newest copy of what was stored here stays";
  // The newest cloud texts are the ones left, the oldest went first.
  std::vector<std::string> texts;
  for (const auto& k : last)
    if (k != local) texts.push_back(*Opened(k));
  std::sort(texts.begin(), texts.end());
  std::vector<std::string> expected;
  for (int i = GameData::kMaxKeptCopies + 1; i < 2 * GameData::kMaxKeptCopies; ++i)
    expected.push_back("[1,2," + std::to_string(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(texts, expected);
}

// --- saves the disk does not take ---

/// A store on a disk that the test fills and frees, and the door to the toast strip recorded.
class FullDiskTest : public ProgressTest {
 protected:
  FullDiskTest() : disk(FaultyDisk::Fault::Full, [this] { return full; }), store(PrefStore::Open(TempDir() + "/prefs.db")) {
    engine.SetPrefs(store.get());
    GameData::InstallSaveFailedDoor([this](const std::string& key, const std::string& fallback) {
      if (!toastShows) return false;
      told.emplace_back(key, fallback);
      return true;
    });
  }
  ~FullDiskTest() override {
    engine.world().DestroyAllNow();
    engine.SetPrefs(nullptr);
  }
  std::string Stored() const { return *CPlayerPrefs::TryGetString(PrefConstants::GAME_DATA); }

  bool full = false;
  FaultyDisk disk;
  std::unique_ptr<PrefStore> store;
  bool toastShows = true;
  std::vector<std::pair<std::string, std::string>> told;
};

TEST_F(FullDiskTest, AFailedSaveIsKnownKeptInMemoryToldOnceAndWrittenOnceThereIsRoom) {
  GameData* data = LoadedGameData();
  ASSERT_TRUE(data->SaveData());
  const auto before = store->Raw(PrefConstants::GAME_DATA);

  full = true;
  toastShows = false;  // no strip yet: the player is told at the next failure that can show it
  data->UpdateLevelPref("1_0", true, 0);
  EXPECT_FALSE(data->SaveData());
  EXPECT_TRUE(told.empty());
  toastShows = true;
  data->prefData.token = 35;
  EXPECT_FALSE(data->SaveData());
  EXPECT_TRUE(data->savePending());
  EXPECT_EQ(store->Raw(PrefConstants::GAME_DATA), before) << "what was saved before is untouched";
  EXPECT_EQ(data->lastSaveFailure(), "the disk is full");
  EXPECT_EQ(log.Count("the player data could not be saved: the disk is full"), 1);
  RunFor(2 * GameData::kRetrySeconds + 0.5);  // retries that fail too
  EXPECT_EQ(data->failedSaves(), 4);
  EXPECT_EQ(told, (std::vector<std::pair<std::string, std::string>>{
                      {GameData::kDiskFullMessageKey, "Your progress could not be saved: the disk is full"}}))
      << "told once, however many saves fail";
  Json dump = GameData::DumpMember();
  EXPECT_EQ(dump["pending"], true);
  EXPECT_EQ(dump["lastFailure"], "the disk is full");
  EXPECT_EQ(dump["failedSaves"], 4);
  EXPECT_EQ(dump["playerTold"], 1);

  full = false;  // room again: the next retry writes the newest record, with no save asked for
  RunFor(GameData::kRetrySeconds + 0.5);
  EXPECT_FALSE(data->savePending());
  EXPECT_EQ(Stored(), WriteSaveText(data->prefData));
  EXPECT_TRUE(log.Contains("the player data was saved after 4 failed attempts"));
  EXPECT_EQ(GameData::DumpMember()["pending"], false);

  full = true;  // a new spell of failures is told again
  data->prefData.token = 36;  // a record the store has not got, so the write reaches the disk
  EXPECT_FALSE(data->SaveData());
  EXPECT_EQ(told.size(), 2u);
}

// As the game closes, a record still waiting is written once more; where it cannot be, the
// log says what is lost and the stored record stays as it was.
TEST_F(FullDiskTest, ARecordStillWaitingIsWrittenAsTheGameCloses) {
  for (bool roomAtExit : {true, false}) {
    SCOPED_TRACE(roomAtExit);
    full = false;
    store->DeleteAll();
    GameData* data = LoadedGameData();
    ASSERT_TRUE(data->SaveData());
    const std::string before = Stored();
    full = true;
    data->prefData.token = roomAtExit ? 35 : 36;
    EXPECT_FALSE(data->SaveData());
    const std::string waiting = WriteSaveText(data->prefData);
    full = !roomAtExit;
    log.Clear();
    Destroy(data->gameObject());
    Frame();
    full = false;
    EXPECT_EQ(Stored(), roomAtExit ? waiting : before);
    EXPECT_EQ(log.Contains("could not be saved as the game closed: the disk is full"), !roomAtExit);
  }
}

// Stands in for the cloud: an empty user means signed out, and each text sent is kept in order.
class RecordingBackup : public CloudBackup {
 public:
  std::string user;
  std::vector<std::string> saved;
  std::string UserId() const override { return user; }
  void FBSaveJson(const std::string& json) override { saved.push_back(json); }
};

TEST_F(GameDataTest, SavesReachTheCloudBackupOnlyWhileSignedIn) {
  RecordingBackup backup;
  // Install is given the address of a local, so it has to be undone before the test returns.
  CloudBackup::Install(&backup);
  GameData* data = LoadedGameData();
  data->SaveData();
  EXPECT_TRUE(backup.saved.empty());

  backup.user = "g123";
  data->prefData.token = 5;
  data->SaveData();
  ASSERT_EQ(backup.saved.size(), 1u);
  // The backup receives the readable JSON that Prefs::gameData() returns, not the sealed form in
  // the store.
  EXPECT_EQ(backup.saved[0], Prefs::gameData());
  CloudBackup::Install(nullptr);
  // With nothing installed, Current() still gives an object to ask, and it reports nobody signed
  // in.
  EXPECT_EQ(CloudBackup::Current().UserId(), "");
}

}  // namespace
}  // namespace vellaby::test
