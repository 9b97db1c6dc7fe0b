#pragma once
// GameManager: runs one attempt at a level. It reads the level set's GameSetting, counts the
// time and arrows down, keeps track of the hanging characters still to be dealt with, decides
// success or failure, rates a win with stars, records progress and coins, and opens the
// end-of-level dialogs.

#include <array>
#include <string_view>
#include <vector>

#include "level/game_setting.h"
#include "progress/singleton.h"

namespace vellaby {

class BowManager;
class HangingCharacter;

class GameManager : public Singleton<GameManager> {
  VELLABY_COMPONENT(GameManager)

 public:
  enum class GameState : int { Pause = 0, Playing = 1, Success = 2, Fail = 3 };

  GameSetting data;
  int RemainMonsters = 10;
  /// False for a player's own level: a win is rated and shown but files nothing in the record.
  bool keepsRecord = true;
  Ref<BowManager> curPlayer_;
  std::vector<Ref<HangingCharacter>> vics_;
  float curTime_ = 0;
  float curArrow_ = 0;
  float lostLives_ = 0;
  int curVics_ = 0;
  int stars_ = 0;
  bool firedFirstShoot = false;
  /// Set when a win raised the stored stars of the level.
  bool hasBestScore = false;
  /// The theme this level belongs to when it is not the current theme (a run booted straight
  /// into a level of another theme), else -1. See PlayLevelOfTheme.
  int levelTheme_ = -1;
  GameState state = GameState::Pause;

  void Describe(Fields& f) override;
  void Awake() override { MakeSingleton(false); }
  void Start() override;
  void Update() override;

  int girlCurrent() const { return RemainMonsters; }
  void SetGirlCurrent(int v) { RemainMonsters = v; }
  BowManager* CurPlayer() const;
  void SetCurPlayer(BowManager* p);
  float CurTime() const { return curTime_; }
  float CurArrow() const { return curArrow_; }
  void SetCurArrow(float v) { curArrow_ = v; }
  float LostLives() const { return lostLives_; }
  void SetLostLives(float v) { lostLives_ = v; }
  int CurVics() const { return curVics_; }
  void SetCurVics(int v) { curVics_ = v; }
  int Stars() const { return stars_; }
  GameState CurrentState() const { return state; }

  /// One more character has been dealt with (rescued, or dead while others live).
  void CheckLevelPass();
  /// The star rating at this moment, 1 to 3.
  int GetStar() const;
  bool IsAllDead() const;
  /// Characters found at the start, still there, whose life is exactly `life`.
  int CheckVictimLives(int life) const;
  void Fail();
  /// An arrow came to rest (or a teleport target used it up).
  void ArrowFinish();
  void ShowTutorial(int level);
  void DebugHelp() const;

  /// This scene is level `level` of theme `theme`, which need not be the current theme: it
  /// plays with that level's arrow limit and a win is filed under that theme's entries, without
  /// making the theme current. Called before the first frame (on the scene's load).
  void PlayLevelOfTheme(int theme, int level);
  /// The theme whose level this is: `levelTheme_`, or the current theme.
  int LevelTheme() const;

  /// The current level's arrow limit; 0 (with an error logged once) when the asset has none.
  int ArrowLimit(int level) const;
};

template <>
struct EnumNames<GameManager::GameState> {
  static constexpr std::array<std::string_view, 4> names{"Pause", "Playing", "Success", "Fail"};
};

}  // namespace vellaby
