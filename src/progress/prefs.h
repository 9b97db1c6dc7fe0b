#pragma once
// Prefs: the typed preference keys of the game, each with its default, all through the
// encrypting CPlayerPrefs; PrefConstants: the key names. "game_config" is written in the clear
// by ConfigController and "locale" by the localisation straight into the plain store; their
// names are here so that every key of the game has one home.

#include <string>

#include "progress/preferences.h"

namespace vellaby {

struct PrefConstants {
  static constexpr const char* IS_FIRST_TIME = "is_first_time_in_game";
  static constexpr const char* GAME_DATA = "game_data";
  static constexpr const char* SPRITE_ORDER = "sprite_order";
  static constexpr const char* BODY_PART_SPRITE_ORDER = "body_part_sprite_order";
  static constexpr const char* CLOUD_LOADED = "cloud_loaded";
  static constexpr const char* TUTORIAL_PASSED = "tutorial_passed";
  static constexpr const char* RATE_GAME = "rate_game";
  static constexpr const char* GAME_CONFIG = "game_config";
  static constexpr const char* LOCALE = "locale";
  static constexpr const char* SHOT_TRAIL = "shot_trail";
};

struct Prefs {
  static bool IsFirstTime() { return CPlayerPrefs::GetBool(PrefConstants::IS_FIRST_TIME, true); }
  static void SetIsFirstTime(bool v) { CPlayerPrefs::SetBool(PrefConstants::IS_FIRST_TIME, v); }

  static int spriteOrder() { return CPlayerPrefs::GetInt(PrefConstants::SPRITE_ORDER, 0); }
  static void SetSpriteOrder(int v) { CPlayerPrefs::SetInt(PrefConstants::SPRITE_ORDER, v); }

  static int bodyPartSpriteOrder() {
    return CPlayerPrefs::GetInt(PrefConstants::BODY_PART_SPRITE_ORDER, 0);
  }
  static void SetBodyPartSpriteOrder(int v) {
    CPlayerPrefs::SetInt(PrefConstants::BODY_PART_SPRITE_ORDER, v);
  }

  /// The save record's JSON text; empty when none was stored.
  static std::string gameData() { return CPlayerPrefs::GetString(PrefConstants::GAME_DATA); }
  /// False when the store did not take it (see CPlayerPrefs::SetString).
  static bool SetGameData(const std::string& v) { return CPlayerPrefs::SetString(PrefConstants::GAME_DATA, v); }

  static bool IsCloudLoaded() { return CPlayerPrefs::GetBool(PrefConstants::CLOUD_LOADED, false); }
  static void SetIsCloudLoaded(bool v) { CPlayerPrefs::SetBool(PrefConstants::CLOUD_LOADED, v); }

  static bool IsTutorialPassed() {
    return CPlayerPrefs::GetBool(PrefConstants::TUTORIAL_PASSED, false);
  }
  static void SetIsTutorialPassed(bool v) {
    CPlayerPrefs::SetBool(PrefConstants::TUTORIAL_PASSED, v);
  }

  /// Whether the last shot's flight is drawn as a dotted trail; on until the player turns it off.
  static bool IsShotTrailOn() { return CPlayerPrefs::GetBool(PrefConstants::SHOT_TRAIL, true); }
  static void SetIsShotTrailOn(bool v) { CPlayerPrefs::SetBool(PrefConstants::SHOT_TRAIL, v); }
};

}  // namespace vellaby
