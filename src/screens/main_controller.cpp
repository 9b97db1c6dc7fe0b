#include "screens/main_controller.h"

#include <string>

#include "audio/audio_controller.h"
#include "progress/config_controller.h"
#include "progress/game_data.h"
#include "progress/prefs.h"

namespace vellaby {

void MainController::Start() {
  Singleton<MainController>::Start();
  const bool firstRun = Prefs::IsFirstTime();
  GameData* data = GameData::Ins();
  AudioController* audio = AudioController::Ins();
  if (!firstRun) {
    audio->musicVolume = data->prefData.musicVol;
    audio->sfxVolume = data->prefData.soundVol;
  }
  audio->PlayMusic(audio->musics);
  if (firstRun && data->prefData.token <= 0) {
    data->prefData.token = ConfigController::Ins()->config.startingCoins;
    data->SaveData();
  }
  UpdateCoins();
  Prefs::SetIsFirstTime(false);
}

void MainController::UpdateCoins() {
  if (Text* t = coinCountingText.Get()) t->SetText(std::to_string(GameData::Ins()->prefData.token));
}

}  // namespace vellaby
