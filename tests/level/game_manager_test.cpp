// The level controller: star rating, recording a win, the ways a level ends.
#include "level/level_state.h"
#include "level_fixture.h"
#include "progress/game_constants.h"

namespace vellaby::test {
namespace {

using State = GameManager::GameState;

// A goal holds the least share of characters at full life, the largest share of the time that may
// be used, and its stars. With one of two hurt and 15 of 30 s left, both shares are 0.5: the first
// row asks for 1.0 at full life and fails, the second asks for 0.5 and allows 0.8 of the time, so
// it gives 2. The array order decides, not the number of stars.
TEST_F(LevelTest, StarsFollowTheFirstGoalMetInArrayOrder) {
  struct Case {
    const char* what;
    std::vector<Goal> goals;
    int hurt;        // of two characters
    float timeLeft;  // of 30
    int stars;
  };
  const std::vector<Goal> table = {{1.0f, 0.5f, 3}, {0.5f, 0.8f, 2}, {0.0f, 1.0f, 1}};
  const Case cases[] = {
      {"all at full life, half the time", table, 0, 15, 3},
      {"one of two hurt", table, 1, 15, 2},
      {"no goal met still earns one", table, 2, 1, 1},
      {"a 1-star goal first wins over a 3-star goal", {{0.0f, 1.0f, 1}, {1.0f, 0.5f, 3}}, 0, 15, 1},
      {"no goals at all", {}, 0, 15, 1},
      {"a goal above 3 is held to 3", {{0.0f, 1.0f, 5}}, 0, 15, 3},
  };
  StartLevel(2);
  for (const Case& c : cases) {
    gm->data.goals = c.goals;
    gm->curTime_ = c.timeLeft;
    for (int i = 0; i < 2; ++i) vics[i]->curLife_ = i < c.hurt ? 2 : 3;
    EXPECT_EQ(gm->GetStar(), c.stars) << c.what;
  }
}

TEST_F(LevelTest, StartTakesTimeArrowsAndCharactersFromTheSettings) {
  // The arrow limits are indexed by the current level, so it is chosen before the start: level 1
  // takes the second entry, 7.
  shop->SetCurLevel(1);
  GameSetting s = Setting();
  s.arrowLimits = {3, 7, 2};
  StartLevel(2, s);
  EXPECT_EQ(gm->state, State::Playing);
  EXPECT_NEAR(gm->curTime_, 30, 0.02) << "the first frame already counts";
  EXPECT_FLOAT_EQ(gm->curArrow_, 7);
  EXPECT_EQ(gm->RemainMonsters, 2);
  EXPECT_EQ(gm->curVics_, 2);
  EXPECT_EQ(vics[0]->CurLife(), 3);
}

// Without characters RemainMonsters stays at its default of 10. Level 2 lies past the single arrow
// limit, so the level starts with 0 arrows and a warning.
TEST_F(LevelTest, ALevelWithoutCharactersKeepsTheDefaultsAndAMissingArrowLimitIsReported) {
  shop->SetCurLevel(2);
  GameSetting s = Setting();
  s.arrowLimits = {3};
  StartLevel(0, s);
  EXPECT_EQ(gm->RemainMonsters, 10);
  EXPECT_EQ(gm->curVics_, 0);
  EXPECT_FLOAT_EQ(gm->curArrow_, 0);
  EXPECT_TRUE(log.Contains("no arrow limit for level 2"));
}

TEST_F(LevelTest, AWinRecordsStarsUnlocksTheNextLevelPaysAndCounts) {
  data->prefData.token = 5;
  StartLevel(1);
  gm->curTime_ = 20;
  gm->CheckLevelPass();
  EXPECT_EQ(gm->state, State::Success);
  EXPECT_EQ(gm->stars_, 3);
  EXPECT_EQ(Level(0, 0)->stars, 3);
  EXPECT_EQ(Level(1, 0)->unlocked, 1);
  EXPECT_EQ(Level(1, 0)->stars, 0);
  // 5 coins before, plus 3 stars at 10 each.
  EXPECT_EQ(data->prefData.token, 35);
  EXPECT_EQ(ads->WinCounting(), 1);
  EXPECT_EQ(data->prefData.curThemId, 0);
  EXPECT_NE(Prefs::gameData().find("\"token\": 35"), std::string::npos) << "the win was saved";
}

TEST_F(LevelTest, StoredStarsAreKeptWhileCoinsAreStillPaid) {
  Level(0, 0)->stars = 3;
  StartLevel(2);
  vics[0]->curLife_ = 1;  // one of two hurt: two stars at best
  gm->curTime_ = 20;
  gm->CheckLevelPass();
  // The second call comes after the level is over and must pay nothing: 2 stars at 10 give 20, not
  // 40. The stored 3 stars stay because a lower result does not overwrite them.
  gm->CheckLevelPass();
  EXPECT_EQ(gm->stars_, 2);
  EXPECT_EQ(Level(0, 0)->stars, 3);
  EXPECT_FALSE(gm->hasBestScore);
  EXPECT_EQ(data->prefData.token, 20);
}

TEST_F(LevelTest, TheLastLevelOfAThemeUnlocksNothingAndMovesToTheNextTheme) {
  shop->SetCurLevel(2);
  StartLevel(1);
  gm->CheckLevelPass();
  EXPECT_EQ(data->prefData.curThemId, 1);
  EXPECT_EQ(Level(0, 1)->unlocked, 1) << "the next theme's first level was open already";
  EXPECT_EQ(Level(1, 1)->unlocked, 0);
  // Ids put the level before the theme; a fourth level of theme 0 would be 3_0, and no entry for
  // it may appear.
  EXPECT_EQ(data->GetLevelPref("3_0"), nullptr);
}

TEST_F(LevelTest, TheLastLevelOfTheLastThemeKeepsTheLastTheme) {
  data->prefData.curThemId = 1;
  shop->SetCurLevel(2);
  StartLevel(1);
  gm->CheckLevelPass();
  EXPECT_EQ(gm->state, State::Success);
  EXPECT_EQ(data->prefData.curThemId, 1);
  EXPECT_EQ(Level(2, 1)->stars, 3);
}

// The scene's build index, not the current theme, names the level: theme 1, level 1 is 3 + 3 + 1 =
// 7. The win is stored and unlocks under that theme, while the current theme moves on only when
// its own last level is won.
TEST_F(LevelTest, ALevelSceneOfAnyThemePlaysAndRecordsAsItsOwnThemesLevel) {
  // Two themes of three levels: build index 3 + 3t + l, as a boot straight into a scene plays it.
  struct Case {
    const char* what;
    int current, theme, level;
    const char* unlocks;  // the entry the win opens, or null
    int themeAfter;
  };
  for (Case c : {Case{"another theme's level", 0, 1, 1, "2_1", 0},
                 Case{"another theme's last level moves no theme on", 0, 1, 2, nullptr, 0},
                 Case{"an earlier theme's last level takes no theme back", 1, 0, 2, nullptr, 1},
                 Case{"the current theme's level", 1, 1, 0, "1_1", 1},
                 Case{"the current theme's last level moves on as ever", 0, 0, 2, nullptr, 1}}) {
    SCOPED_TRACE(c.what);
    data->LoadData({});
    shop->MakeEntries();
    data->prefData.curThemId = c.current;
    shop->SetCurLevel(0);
    const std::vector<LevelPref> before = data->prefData.levelData;
    const std::string id = ThemeShop::LevelId(c.level, c.theme);

    vics = {Spawn("Girl")->AddComponent<HangingCharacter>()};
    gm = Spawn("GameManager")->AddComponent<GameManager>();
    gm->data = Setting();
    // Each level has a different limit, so the arrow count tells which level was read.
    gm->data.arrowLimits = {4, 5, 6};
    // This comes before the frame in which the GameManager starts and picks up its level.
    LevelState::PlayLevelScene(GameConstants::GAME_PLAY_SCENE + 3 * c.theme + c.level);
    Frame();
    EXPECT_FLOAT_EQ(gm->curArrow_, static_cast<float>(4 + c.level)) << "its own level's arrows";
    EXPECT_EQ(shop->CurLevel(), c.level);
    EXPECT_EQ(LevelState::DumpMember()["levelId"], id);
    gm->curTime_ = 20;
    gm->CheckLevelPass();
    ASSERT_EQ(gm->state, State::Success);

    EXPECT_EQ(data->prefData.curThemId, c.themeAfter);
    // Entries are compared with the copy taken before the win, so a change to a level other than
    // the one won and the one it opens fails.
    for (size_t i = 0; i < before.size(); ++i) {
      const LevelPref& was = before[i];
      const LevelPref& now = data->prefData.levelData[i];
      SCOPED_TRACE(now.id);
      EXPECT_EQ(now.stars, now.id == id ? 3 : was.stars) << "filed under its own theme and level";
      EXPECT_EQ(now.unlocked, (c.unlocks && now.id == c.unlocks) || now.id == id ? 1 : was.unlocked)
          << "the level won is open, and the one after it in its theme";
    }
    Destroy(vics[0]->gameObject());
    Destroy(gm->gameObject());
    Frame();
  }
}

// Three stars at 2147483647 coins come to more than an int holds, so the product must not wrap;
// the total is held between 0 and kMax. kMax - 20 plus 30 stops at kMax, and a large negative
// price leaves 0 rather than a debt.
TEST_F(LevelTest, AWinsCoinsSaturateAtTheMaximum) {
  constexpr int kMax = PrefData::kMaxToken;
  struct Case {
    int token, coinsPerStar, expected;
  } cases[] = {{kMax - 20, 10, kMax}, {kMax, 10, kMax}, {0, 2147483647, kMax}, {kMax, 2147483647, kMax},
               {100, -2147483647 - 1, 0}};
  for (auto c : cases) {
    data->prefData.token = c.token;
    config->config.coinsPerStar = c.coinsPerStar;
    StartLevel(1);
    gm->curTime_ = 20;  // three stars
    gm->CheckLevelPass();
    EXPECT_EQ(data->prefData.token, c.expected) << c.token << " + 3 x " << c.coinsPerStar;
    Destroy(gm->gameObject());
    Destroy(vics[0]->gameObject());
    vics.clear();
    Frame();
  }
}

TEST_F(LevelTest, StarsCountCharactersAtTheLevelsOwnFullLife) {
  // Two characters, both untouched, with half the time used: three stars whatever the full
  // life is; with one hurt, two.
  for (int life : {1, 3, 5}) {
    GameSetting s = Setting();
    s.victimLife = life;
    StartLevel(2, s);
    gm->curTime_ = 15;
    EXPECT_EQ(vics[0]->CurLife(), life);
    EXPECT_EQ(gm->GetStar(), 3) << "full life " << life;
    // One life lost is enough to count as hurt, even 4 of 5. With a full life of 1 an untouched
    // character still counts as full, which a fixed 3 would deny.
    vics[1]->curLife_ = life - 1;
    EXPECT_EQ(gm->GetStar(), 2) << "full life " << life;
    for (auto* v : vics) Destroy(v->gameObject());
    Destroy(gm->gameObject());
    vics.clear();
    Frame();
  }
}

TEST_F(LevelTest, ACurrentThemeOutsideTheCatalogueIsReadAsTheNearestTheme) {
  // Two themes of three levels; the win is of level 1 of the nearest theme.
  struct Case {
    int stored, theme;
  } cases[] = {{2, 1}, {3, 1}, {99999, 1}, {2147483647, 1}, {-1, 0}, {-2147483647 - 1, 0}};
  for (auto c : cases) {
    SCOPED_TRACE(c.stored);
    data->LoadData({});
    shop->MakeEntries();
    data->prefData.curThemId = c.stored;
    // The log keeps the warnings of earlier cases, so only the difference counts.
    const int warnings = log.Count("is not a theme of the catalogue");
    // Choosing a level already brings the stored theme into range, 99999 to 1 and -1 to 0, and
    // keeps the result, so the start and the win find a valid theme and do not warn again.
    shop->SetCurLevel(1);
    EXPECT_EQ(shop->CurLevel(), 1) << "a level of the nearest theme, not level 0";
    EXPECT_EQ(data->prefData.curThemId, c.theme);
    data->prefData.token = 0;
    StartLevel(1);
    gm->curTime_ = 20;
    gm->CheckLevelPass();
    EXPECT_EQ(Level(1, c.theme)->stars, 3);
    EXPECT_EQ(Level(2, c.theme)->unlocked, 1);
    EXPECT_EQ(Level(0, c.theme)->stars, 0) << "nothing is filed under level 0";
    EXPECT_EQ(log.Count("is not a theme of the catalogue") - warnings, 1) << "one warning";
    Destroy(gm->gameObject());
    Destroy(vics[0]->gameObject());
    vics.clear();
    Frame();
  }
}

TEST_F(LevelTest, WinningALockedLevelOpensIt) {
  // Straight from the command line into level 2 of theme 0, still locked.
  ASSERT_EQ(Level(2, 0)->unlocked, 0);
  vics = {Spawn("Girl")->AddComponent<HangingCharacter>()};
  gm = Spawn("GameManager")->AddComponent<GameManager>();
  gm->data = Setting();
  LevelState::PlayLevelScene(GameConstants::GAME_PLAY_SCENE + 2);
  Frame();
  gm->curTime_ = 20;
  gm->CheckLevelPass();
  EXPECT_EQ(Level(2, 0)->unlocked, 1);
  EXPECT_EQ(Level(2, 0)->stars, 3);
  // Reading the saved text back shows that the unlock and the stars reached the store and not just
  // memory.
  auto saved = ReadSaveText(Prefs::gameData());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->levelData[2], (LevelPref{"2_0", true, 3})) << "and saved so";
}

// No arrow is left, which alone would lose the level when the arrow rests; the rescue comes first
// and has already ended it as a win.
TEST_F(LevelTest, TheLastArrowThatRescuesTheLastCharacterWins) {
  StartLevel(1);
  gm->curArrow_ = 0;
  vics[0]->Rescued();  // the rope trigger comes first...
  gm->ArrowFinish();   // ...the arrow rests afterwards
  EXPECT_EQ(gm->state, State::Success);
  EXPECT_EQ(ads->LoseCounting(), 0);
}

TEST_F(LevelTest, AnArrowComingToRestWithNoneLeftLoses) {
  StartLevel(1);
  gm->curArrow_ = 1;
  gm->ArrowFinish();
  EXPECT_EQ(gm->state, State::Playing);
  gm->curArrow_ = 0;
  gm->ArrowFinish();
  gm->ArrowFinish();
  EXPECT_EQ(gm->state, State::Fail);
  EXPECT_EQ(ads->LoseCounting(), 1) << "a level lost twice counts once";
}

// The level is decided when the last character is settled: one rescue is enough to win, and with
// none it is lost.
TEST_F(LevelTest, OneRescuedOneKilledWinsAndBothKilledLosesOnce) {
  StartLevel(2);
  vics[0]->Rescued();
  for (int i = 0; i < 3; ++i) vics[1]->Damage();
  EXPECT_TRUE(vics[1]->IsDead());
  EXPECT_EQ(gm->state, State::Success);

  // The second half gets new characters and a new GameManager, while the win count carries on.
  // lostLives_ starts again, so the 6 below is two characters times three hits.
  Destroy(gm->gameObject());
  for (auto* v : vics) Destroy(v->gameObject());
  Frame();
  vics.clear();
  StartLevel(2);
  for (int i = 0; i < 3; ++i) vics[0]->Damage();
  EXPECT_EQ(gm->state, State::Playing) << "the other one still hangs";
  for (int i = 0; i < 3; ++i) vics[1]->Damage();
  EXPECT_EQ(gm->state, State::Fail);
  EXPECT_EQ(ads->LoseCounting(), 1);
  EXPECT_EQ(ads->WinCounting(), 1) << "only the first level was won";
  EXPECT_FLOAT_EQ(gm->lostLives_, 6);
}

TEST_F(LevelTest, TheClockRunsOnlyWhilePlayingAndFailsAtZero) {
  StartLevel(1);
  RunFor(1.0);
  EXPECT_NEAR(gm->curTime_, 29, 0.05);
  gm->state = State::Pause;
  RunFor(1.0);
  EXPECT_NEAR(gm->curTime_, 29, 0.05) << "a tutorial or book holds the clock";
  gm->state = State::Playing;
  Time::SetTimeScale(0);
  RunFor(1.0);
  EXPECT_NEAR(gm->curTime_, 29, 0.05) << "the pause dialog's time scale holds it too";
  Time::SetTimeScale(1);
  // About 29 s are left, so 29.5 s go past the end; the clock must stop at 0 and not below.
  RunFor(29.5);
  EXPECT_EQ(gm->state, State::Fail);
  EXPECT_FLOAT_EQ(gm->curTime_, 0);
}

TEST_F(LevelTest, WithoutThePassedTutorialTheLevelStartsPaused) {
  // The preference is cleared before the start, which is when it decides between Playing and
  // Pause.
  Prefs::SetIsTutorialPassed(false);
  StartLevel(1);
  EXPECT_EQ(gm->state, State::Pause);
}

}  // namespace
}  // namespace vellaby::test
