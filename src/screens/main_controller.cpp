/*
 * Opens the home screen's dialogs through one helper and prepares the screen from the shared save
 * record. The first-run flag decides the start-up: a later run restores the saved volumes, a first
 * run may receive the starting coins, and only then is the flag cleared.
 */
#include "screens/main_controller.h"

#include <string>

#include "audio/audio_controller.h"
#include "platform/core/content_error.h"
#include "platform/core/log.h"
#include "platform/online/analytics_events.h"
#include "progress/adjust_token.h"
#include "progress/config_controller.h"
#include "progress/game_data.h"
#include "progress/prefs.h"
#include "screens/dialog_db.h"
#include "screens/localize_base.h"
#include "screens/scene_utils.h"

namespace vellaby {
namespace {

// A ContentError ends here as a log line, so a button whose dialog cannot be shown does not throw
// into the message dispatch.
void ShowUnlessOtherActive(DialogType type) {
  try {
    DialogDB::Ins()->Show(type, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
  }
}

}  // namespace

MainController::MainController() {
  Listen("Rate", &MainController::Rate);
  Listen("OpenThemShop", &MainController::OpenThemeShop);
  Listen("OpenSkinShop", &MainController::OpenSkinShop);
  Listen("OpenSettings", [](const MessageArg&) { ShowUnlessOtherActive(DialogType::Settings); });
}

void MainController::Start() {
  // Kept in a local because both branches below depend on it and the last step clears the stored
  // flag.
  const bool firstRun = Prefs::IsFirstTime();
  GameData* data = GameData::Ins();
  AudioController* audio = AudioController::Ins();
  // On a first run the audio controller keeps its own volumes instead of taking the record's.
  if (!firstRun) {
    audio->musicVolume = data->prefData.musicVol;
    audio->sfxVolume = data->prefData.soundVol;
  }
  audio->PlayMusic(audio->musics);
  LocalizeBase::SetCurrentLanguage(static_cast<SystemLanguage>(data->prefData.language));
  // Both tests are needed: a first run that already holds 50 coins keeps them, one at 0 gets
  // startingCoins. The grant is saved at once.
  if (firstRun && data->prefData.token <= 0) {
    data->prefData.token = ConfigController::Ins()->config.startingCoins;
    data->SaveData();
  }
  // Comes after the grant, so the label shows the new balance.
  UpdateCoins();
  Prefs::SetIsFirstTime(false);
}

void MainController::UpdateCoins() {
  if (Text* t = coinCountingText.Get()) t->SetText(std::to_string(GameData::Ins()->prefData.token));
}

void MainController::Rate() {
  AnalyticsEvents::Current().TrackEvent(AdjustToken::rateus_open);
  SceneUtils::RateGame();
}

void MainController::OpenThemeShop() {
  AnalyticsEvents::Current().TrackEvent(AdjustToken::shop_inventory_open);
  ShowUnlessOtherActive(DialogType::ThemeShop);
}

void MainController::OpenSkinShop() { ShowUnlessOtherActive(DialogType::SkinShop); }

}  // namespace vellaby
