/*
 * Builds in code the services and records a level needs, so that a test can drive game components
 * without loading a scene. The constructor sets up what outlives a single level: player data, two
 * themes, configuration, ads and audio. `StartLevel` then adds characters and a manager and runs
 * one frame, after which tests act on them through `vics` and `gm`. Sound is checked by counting
 * the plays recorded by the null audio backend.
 */
#pragma once
// A level without a scene file: the player's record, themes, configuration and ad counters in
// place, a GameManager with its settings, and characters made to order.

#include "audio/audio_controller.h"
#include "level/game_manager.h"
#include "level/hanging_character.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "progress/config_controller.h"
#include "progress/game_data.h"
#include "progress/prefs.h"
#include "progress/theme_shop.h"
#include "services/mediation_ads.h"
#include "support/headless.h"

namespace vellaby::test {

class LevelTest : public HeadlessTest {
 protected:
  LevelTest() : HeadlessTest(VELLABY_SOURCE_CONTENT) {
    Prefs::SetIsTutorialPassed(true);
    data = Spawn("GameData")->AddComponent<GameData>();
    data->LoadData({});
    shop = Spawn("ThemeShop")->AddComponent<ThemeShop>();
    // Two themes of three levels each; the items have to be in the list before `MakeEntries` runs
    // over them.
    for (int t = 0; t < 2; ++t) {
      ThemeShopItem item;
      item.name = "Theme " + std::to_string(t);
      item.maxLevel = 3;
      shop->items.push_back(item);
    }
    shop->MakeEntries();
    config = Spawn("ConfigController")->AddComponent<ConfigController>();
    config->config.coinsPerStar = 10;
    ads = Spawn("Ads")->AddComponent<MediationAds>();
    audio = Spawn("Audio")->AddComponent<AudioController>();
    audio->sfxAus = Spawn("Sfx", audio->gameObject())->AddComponent<AudioSource>();
    audio->musicAus = Spawn("Music", audio->gameObject())->AddComponent<AudioSource>();
    auto& sys = engine.Service<AudioSystem>();
    // Each pair ties a clip slot of the controller to its file name, which is the text `Plays`
    // searches for, so the `Fallen` slot is counted as "Falled". The first entry spells out
    // `std::pair` to give the braced list its element type.
    for (auto [slot, file] : {std::pair{&AudioController::Hit, "Hit"}, {&AudioController::Fallen, "Falled"},
                              {&AudioController::RopeCut, "RopeCut"}, {&AudioController::Shoot, "Shoot"},
                              {&AudioController::ObstacleHit, "ObstacleHit"}, {&AudioController::Star, "Star"},
                              {&AudioController::Success, "Success"}, {&AudioController::Failed, "Failed"},
                              {&AudioController::Teleport, "Teleport"}})
      audio->*slot = sys.LoadClip(std::string("sounds/") + file + ".wav");
  }

  // Static, so that it can serve as the default argument of `StartLevel`.
  static GameSetting Setting() {
    GameSetting s;
    s.timeLimit = 30;
    s.victimLife = 3;
    s.arrowLimits = {3, 3, 3};
    s.goals = {{1.0f, 0.5f, 3}, {0.5f, 0.8f, 2}, {0.0f, 1.0f, 1}};
    return s;
  }

  /// A GameManager (and `n` bare characters) that has run its first frame.
  GameManager* StartLevel(int characters, GameSetting setting = Setting()) {
    // Characters are spawned before the manager so that they are present in its first frame. They
    // are appended to `vics`, so a second call keeps the earlier ones at the front.
    for (int i = 0; i < characters; ++i)
      vics.push_back(Spawn("Girl" + std::to_string(i))->AddComponent<HangingCharacter>());
    gm = Spawn("GameManager")->AddComponent<GameManager>();
    // The settings must be in place before the frame below, which is the manager's first.
    gm->data = std::move(setting);
    Frame();
    return gm;
  }

  LevelPref* Level(int l, int t) { return data->GetLevelPref(ThemeShop::LevelId(l, t)); }
  // Matches any part of the clip's path, so "Hit" also counts plays of "ObstacleHit". Without a
  // null backend the count is 0.
  int Plays(const std::string& clip) {
    int n = 0;
    if (auto* b = engine.Service<AudioSystem>().nullBackend())
      for (const auto& p : b->plays())
        if (p.clip.find(clip) != std::string::npos) ++n;
    return n;
  }

  GameData* data = nullptr;
  ThemeShop* shop = nullptr;
  ConfigController* config = nullptr;
  MediationAds* ads = nullptr;
  AudioController* audio = nullptr;
  // Null until `StartLevel` runs, so a test can use it to tell whether a level has been started.
  GameManager* gm = nullptr;
  std::vector<HangingCharacter*> vics;
};

}  // namespace vellaby::test
