// The win, game-over and pause dialogs on their real templates.
#include "level/level_fixture.h"
#include "platform/input/input.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_fixture.h"
#include "progress/save_record.h"
#include "screens/dialog_db.h"
#include "screens/gameover_dialog.h"
#include "screens/pause_dialog.h"
#include "screens/win_dialog.h"

#include "screens/manual_book.h"
#include "app/bare_services.h"

namespace vellaby::test {
namespace {

// Shows the dialogs over a running test level and checks what they do to stars, sounds, ads, time
// and the saved volumes. The fixture adds a DialogDB whose slots name the real templates; a test
// opens a dialog through it, or lets the level's own outcome do so, then lets time pass with
// RunFor. Effects are read from the star scales, the count of sounds played, the ad controller's
// attempts and Prefs. Tests that press keys must first make the fixture's pointer the input
// source, while PressSlider does that itself.
class EndDialogTest : public LevelTest {
 protected:
  EndDialogTest() {
    db = Spawn("DialogDB")->AddComponent<DialogDB>();
    // Slot 21 is the highest one used, so 22 entries are needed before the assignments below; the
    // tutorial test later fills slots 15 and 16 of the same list.
    db->baseDialogs.resize(22);
    db->baseDialogs[4] = {"prefabs/dialogs/pause.json"};
    db->baseDialogs[20] = {"prefabs/dialogs/gameover.json"};
    db->baseDialogs[21] = {"prefabs/dialogs/win.json"};
    config->config.adsPerWin = 0;  // every decision counts as an attempt
    config->config.adsPerLose = 0;
    EnsureService<ManualBook>(engine);  // the tutorial's book reads it
  }
  // The cast gives null when the current dialog is of another type, so a non-null result also
  // proves which dialog is up.
  template <class D>
  D* Current() { return dynamic_cast<D*>(db->current.Get()); }
  /// The player presses a slider `at` (0 to 1) along its track and lets go.
  void PressSlider(Slider* slider, float at) {
    InputState::Of(engine).SetSource(&pointer);
    Vec2 q[4];
    slider->handleRect->gameObject()->parent()->GetComponent<RectTransform>()->ScreenCorners(q);
    // The handle's parent is the track. The point goes `at` of the way from corner 0 to corner 1,
    // along its length, and half way towards corner 3, across its width.
    Vec2 p = q[0] + (q[1] - q[0]) * at + (q[3] - q[0]) * 0.5f;
    pointer.Down(p);
    // The press gets a frame of its own, so the slider sees the pointer down before it is let go.
    Frame();
    pointer.Up(p);
    Frame();
  }
  static float ScaleOf(const Ref<GameObject>& o) { return o->transform().localScale().x; }

  DialogDB* db = nullptr;
  HandPointer pointer;
};

TEST_F(EndDialogTest, ATwoStarWinPopsTwoStarsWithTheirSoundAndDecidesOnAnAdOnce) {
  StartLevel(1);
  // Levels are counted from 0 here and from 1 on the dialog, so 1 reads "Level 2".
  shop->SetCurLevel(1);
  gm->stars_ = 2;
  db->Show(DialogType::Win, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  auto* win = Current<WinDialog>();
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->levelText->text(), "Level 2");
  EXPECT_EQ(win->coinsText->text(), "20");
  // No frame has run since Show: the first star is already at 8 with its sound played, while the
  // second waits at 0. Both have settled at 0.98 after 1.2 seconds.
  EXPECT_FLOAT_EQ(ScaleOf(win->stars[0]), 8);
  EXPECT_FLOAT_EQ(ScaleOf(win->stars[1]), 0);
  EXPECT_EQ(Plays("Star"), 1);
  RunFor(1.2);
  EXPECT_NEAR(ScaleOf(win->stars[0]), 0.98, 1e-3);
  EXPECT_NEAR(ScaleOf(win->stars[1]), 0.98, 1e-3);
  EXPECT_FLOAT_EQ(ScaleOf(win->stars[2]), 0);
  EXPECT_EQ(Plays("Star"), 2);
  EXPECT_EQ(Plays("Success"), 1);
  EXPECT_EQ(ads->interstitialAttempts, 1);

  // Brought back from under a stacked dialog, it only animates in again.
  win->Hide();
  // Show is called on the same dialog, not through the DialogDB, so the counts below must stay as
  // the first opening left them.
  win->Show();
  RunFor(1.0);
  EXPECT_EQ(Plays("Success"), 1);
  EXPECT_EQ(Plays("Star"), 2);
  EXPECT_EQ(ads->interstitialAttempts, 1);
}

TEST_F(EndDialogTest, AStarCountOutsideOneToThreeShowsNoStar) {
  StartLevel(1);
  gm->stars_ = 0;
  db->Show(DialogType::Win, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  RunFor(1.0);
  auto* win = Current<WinDialog>();
  for (const auto& s : win->stars) EXPECT_FLOAT_EQ(ScaleOf(s), 0);
  EXPECT_EQ(Plays("Star"), 0);
  EXPECT_EQ(Plays("Success"), 1);
}

TEST_F(EndDialogTest, TheGameOverDialogShowsNoCoinsAndFlashesTheStarsAway) {
  StartLevel(1);
  gm->Fail();
  auto* over = Current<GameoverDialog>();
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->coinsText->text(), "0");
  EXPECT_EQ(over->levelText->text(), "Level 1");
  EXPECT_FLOAT_EQ(ScaleOf(over->stars[0]), 8);
  RunFor(0.7);
  EXPECT_FLOAT_EQ(ScaleOf(over->stars[0]), 0);
  EXPECT_GT(ScaleOf(over->stars[1]), 0) << "the second star flashes in turn";
  EXPECT_EQ(Plays("Failed"), 1);
  EXPECT_EQ(Plays("Star"), 0);
  EXPECT_EQ(ads->interstitialAttempts, 1);

  // Brought back from under a stacked dialog, it neither flashes, sounds nor asks for an ad again.
  RunFor(1.0);
  over->Hide();
  over->Show();
  // A flash started again would put this star straight back to 8, as it stood when the dialog
  // first opened.
  EXPECT_FLOAT_EQ(ScaleOf(over->stars[0]), 0);
  RunFor(1.0);
  EXPECT_EQ(Plays("Failed"), 1);
  EXPECT_EQ(ads->interstitialAttempts, 1);
}

TEST_F(EndDialogTest, AnEndDialogIsRefusedWhileAnotherIsCurrent) {
  StartLevel(2);
  gm->Fail();
  RunFor(0.5);
  vics[0]->Rescued();
  vics[1]->Rescued();  // a late win over the game-over dialog
  // The level's state still turns to Success; only the dialog is refused, and with it the win
  // sound and a second ad decision.
  EXPECT_EQ(gm->state, GameManager::GameState::Success);
  EXPECT_NE(Current<GameoverDialog>(), nullptr);
  EXPECT_EQ(FindObjectOfType<WinDialog>(true), nullptr);
  EXPECT_EQ(Plays("Success"), 0);
  EXPECT_EQ(ads->interstitialAttempts, 1) << "only the game-over dialog's decision";
}

TEST_F(EndDialogTest, NextLoadsTheFollowingLevelAndAfterTheLastOneTheMenu) {
  struct Case {
    int scene, curLevel, expectScene, expectLevel;
  };
  // The build's first level is scene 3 and theme 0's last is scene 12: Next goes on to the
  // following build index, into the next theme; after the build's last level the menu comes back.
  engine.scenes().LoadBuildList("build.json");
  // Ten levels make 9 the last index, so Next from level 9 in scene 12 starts the following theme
  // at level 0.
  shop->items[0].maxLevel = 10;
  const int last = engine.scenes().sceneCountInBuildSettings() - 1;
  // The last case returns to the menu, scene 2, and leaves the current level at 9, as there is no
  // level to go on to.
  for (Case c : {Case{3, 0, 4, 1}, Case{5, 2, 6, 3}, Case{12, 9, 13, 0}, Case{last, 9, 2, 9}}) {
    engine.scenes().LoadSceneNow(c.scene);
    shop->SetCurLevel(c.curLevel);
    Frame();
    // The manager is looked up again each round because every case loads a new scene.
    GameManager::Ins()->stars_ = 1;
    db->Show(DialogType::Win, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
    RunFor(0.6);
    SendMessage(db->current->gameObject(), "Next");
    Frame();
    EXPECT_EQ(engine.scenes().GetActiveScene()->buildIndex, c.expectScene) << "from " << c.scene;
    EXPECT_EQ(shop->CurLevel(), c.expectLevel);
  }
}

TEST_F(EndDialogTest, ThePauseDialogFreezesTimeAppliesVolumesAtOnceAndSavesOnClose) {
  StartLevel(1);
  audio->musicVolume = 0.3f;
  db->Show(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  auto* pause = Current<PauseDialog>();
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_FLOAT_EQ(pause->musicSlider->value(), 0.3f);
  RunFor(1.0);
  EXPECT_TRUE(pause->IsShowing()) << "it opens on real time";
  EXPECT_NEAR(gm->curTime_, 30, 0.02) << "the level's clock stands still";

  // Taken before the slider moves, so the stored text can be compared with it while the live
  // volume, the music source and the record in memory have already changed.
  const std::string saved = Prefs::gameData();
  PressSlider(pause->musicSlider.Get(), 0.55f);
  EXPECT_NEAR(audio->musicVolume, 0.55f, 0.01f);
  EXPECT_FLOAT_EQ(audio->musicAus->volume(), audio->musicVolume);
  EXPECT_FLOAT_EQ(data->prefData.musicVol, audio->musicVolume);
  EXPECT_EQ(Prefs::gameData(), saved) << "nothing is stored while the slider moves";

  SendMessage(pause->gameObject(), "Resume");
  EXPECT_EQ(Time::timeScale(), 1);
  // The press lands only within 0.01 of 0.55, so the text looked for is built from the volume
  // actually reached.
  EXPECT_NE(Prefs::gameData().find("\"musicVol\": " + FormatSaveFloat(audio->musicVolume)),
            std::string::npos);
}

TEST_F(EndDialogTest, OpeningThePauseDialogShowsTheVolumesButChangesNone) {
  // A first run: the live volumes keep the controller's own values while the home screen's
  // fade-in brought the music up to the saved 0.8.
  StartLevel(1);
  // The controller's volume and the volume of its music source are set apart on purpose. The
  // slider shows the first, 0.3; if filling it in counted as a change, the source would fall from
  // 0.8 to 0.3.
  audio->musicVolume = 0.3f;
  audio->sfxVolume = 0.6f;
  audio->musicAus->SetVolume(0.8f);
  data->prefData.musicVol = 0.8f;  // the first run's defaults
  data->prefData.soundVol = 1.0f;
  db->Show(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  auto* pause = Current<PauseDialog>();
  ASSERT_NE(pause, nullptr);
  EXPECT_FLOAT_EQ(pause->musicSlider->value(), 0.3f);
  EXPECT_FLOAT_EQ(pause->soundSlider->value(), 0.6f);
  RunFor(1.0);
  SendMessage(pause->gameObject(), "Resume");
  EXPECT_FLOAT_EQ(audio->musicAus->volume(), 0.8f) << "the music plays on as loud as before";
  EXPECT_FLOAT_EQ(audio->musicVolume, 0.3f);
  EXPECT_FLOAT_EQ(audio->sfxVolume, 0.6f);
  // Resume stores the record's own volumes, not the slider positions, when no slider was touched.
  EXPECT_NE(Prefs::gameData().find("\"musicVol\": 0.8"), std::string::npos);
  EXPECT_NE(Prefs::gameData().find("\"soundVol\": 1"), std::string::npos);
}

}  // namespace
}  // namespace vellaby::test

namespace vellaby::test {
namespace {

TEST_F(EndDialogTest, TheFirstRunTutorialHoldsTheLevelUntilItIsClosed) {
  db->baseDialogs[15] = {"prefabs/dialogs/book.json"};
  db->baseDialogs[16] = {"prefabs/dialogs/first_tutorial.json"};
  // Cleared before StartLevel, since the tutorial opens as the level starts.
  Prefs::SetIsTutorialPassed(false);
  GameSetting s = Setting();
  s.tutorials = {{0, BookType::Bomb}};
  StartLevel(1, s);
  EXPECT_EQ(gm->state, GameManager::GameState::Pause);
  ASSERT_TRUE(db->IsShowing(DialogType::Book)) << "the book opens over the tutorial";
  RunFor(1.0);
  EXPECT_NEAR(gm->curTime_, 30, 0.02);
  db->CloseCurrent();
  RunFor(0.5);
  ASSERT_TRUE(db->IsShowing(DialogType::FirstTutorial)) << "the tutorial comes back";
  // Closing the book only uncovers the tutorial: the level stays paused and the passed mark unset
  // until the tutorial itself is closed.
  EXPECT_EQ(gm->state, GameManager::GameState::Pause);
  EXPECT_FALSE(Prefs::IsTutorialPassed());
  RunFor(0.5);
  db->CloseCurrent();
  EXPECT_EQ(gm->state, GameManager::GameState::Playing);
  EXPECT_TRUE(Prefs::IsTutorialPassed());
  RunFor(1.0);
  EXPECT_NEAR(gm->curTime_, 29, 0.05) << "the clock goes on from where it stood";
}

}  // namespace
}  // namespace vellaby::test

namespace vellaby::test {
namespace {

// A finished level keeps its result up until the player leaves through one of its buttons: the
// back key (a keyboard's Escape, a controller's B) leaves it where it is.
TEST_F(EndDialogTest, TheBackKeyLeavesTheResultDialogsUp) {
  StartLevel(1);
  InputState::Of(engine).SetSource(&pointer);
  for (DialogType type : {DialogType::Win, DialogType::Gameover}) {
    SCOPED_TRACE(DialogTypeName(type));
    db->Show(type, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
    // Kept apart from db->current, so the checks after the key still refer to this dialog even if
    // the current one changes.
    Ref<Dialog> result = db->current;
    RunFor(1.0);
    ASSERT_TRUE(result && result->isShowing);
    pointer.Key(KeyCode::Escape);
    Frame();
    // Long enough for a closing animation to end, so a close begun by the key would show here.
    RunFor(1.0);
    EXPECT_TRUE(result && result->isShowing);
    EXPECT_EQ(db->current.Get(), result.Get());
    result->Close();  // as its buttons do
    RunFor(1.0);
    // The dialogs must be gone before the next round, because Show is asked not to open one over
    // another.
    EXPECT_FALSE(db->IsShowing());
  }
}

TEST_F(EndDialogTest, PAndThePauseKeyResumeAndAResumeWhileOpeningKeepsTheGameStill) {
  StartLevel(1);
  InputState::Of(engine).SetSource(&pointer);
  for (KeyCode key : {KeyCode::P, KeyCode::Pause}) {
    SCOPED_TRACE(std::string(KeyName(key)));
    db->Show(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
    RunFor(1.0);
    pointer.Key(key);
    Frame();
    EXPECT_FALSE(db->IsShowing());
    // The key's own frame is enough: time runs again without waiting for the dialog to finish
    // closing.
    EXPECT_EQ(Time::timeScale(), 1);
    RunFor(0.5);
  }

  db->Show(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  auto* pause = Current<PauseDialog>();
  ASSERT_FALSE(pause->IsShowing()) << "still animating in";
  SendMessage(pause->gameObject(), "Resume");
  EXPECT_EQ(Time::timeScale(), 0) << "the dialog stays, and so does the pause";
  const float clock = gm->curTime_;
  // Game time stands still, so the clock matches exactly, but the dialog opens on real time. This
  // second lets it finish, which is why the next Resume is accepted.
  RunFor(1.0);
  EXPECT_EQ(gm->curTime_, clock);
  SendMessage(pause->gameObject(), "Resume");
  EXPECT_EQ(Time::timeScale(), 1);
}

}  // namespace
}  // namespace vellaby::test
