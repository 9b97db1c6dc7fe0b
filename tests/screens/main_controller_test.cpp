// The home screen's first frame: music at the saved volumes, starting coins once, the balance.
#include "audio/audio_controller.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/ui/text.h"
#include "progress/config_controller.h"
#include "progress/game_data.h"
#include "progress/prefs.h"
#include "screens/main_controller.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// Sets up the save data, configuration and audio that the home screen reads, each as its own
// object, so they outlive the home screens that OpenHome creates and destroys.
class MainControllerTest : public HeadlessTest {
 protected:
  MainControllerTest() : HeadlessTest(VELLABY_SOURCE_CONTENT) {
    data = Spawn("GameData")->AddComponent<GameData>();
    data->LoadData({});
    // Both differ from the controller's default music volume of 0.3, so the test can tell which
    // one was applied.
    data->prefData.musicVol = 0.6f;
    data->prefData.soundVol = 0.4f;
    Spawn("Config")->AddComponent<ConfigController>()->config.startingCoins = 100;
    audio = Spawn("Audio")->AddComponent<AudioController>();
    audio->musicAus = Spawn("Music", audio->gameObject())->AddComponent<AudioSource>();
    // With a single track in the list, the clip that must be played is known.
    audio->musics = {engine.Service<AudioSystem>().LoadClip("sounds/music_meadow_loop.ogg")};
    balance = Spawn("Balance")->AddComponent<Text>();
  }
  // Opens the home screen for one frame and removes it, so each call runs a new MainController.
  // The balance label is not a child of Home and can be read afterwards.
  void OpenHome() {
    GameObject* home = Spawn("Home");
    home->AddComponent<MainController>()->coinCountingText = balance;
    Frame();
    Destroy(home);
    Frame();
  }
  GameData* data;
  AudioController* audio;
  Text* balance;
};

TEST_F(MainControllerTest, TheFirstRunGrantsTheStartingCoinsOnceAndKeepsTheDefaultVolumes) {
  OpenHome();
  EXPECT_EQ(data->prefData.token, 100);
  EXPECT_EQ(balance->text(), "100");
  EXPECT_FALSE(Prefs::IsFirstTime());
  EXPECT_FLOAT_EQ(audio->musicVolume, 0.3f) << "a first run keeps the controller's defaults";
  const auto& plays = engine.Service<AudioSystem>().nullBackend()->plays();
  ASSERT_FALSE(plays.empty());
  EXPECT_EQ(plays.back().clip, "sounds/music_meadow_loop.ogg");

  // 40 differs from both 100 and 140, so a second grant would show whether it replaced the balance
  // or added to it. The first-run flag was cleared by the first opening, so this one also takes
  // the saved volumes.
  data->prefData.token = 40;  // spent
  OpenHome();
  EXPECT_EQ(data->prefData.token, 40) << "not granted again";
  EXPECT_EQ(balance->text(), "40");
  EXPECT_FLOAT_EQ(audio->musicVolume, 0.6f) << "later runs take the saved volumes";
  EXPECT_FLOAT_EQ(audio->sfxVolume, 0.4f);
}

}  // namespace
}  // namespace vellaby::test
