#include "level/game_manager.h"

#include <algorithm>

#include "level/bow_manager.h"
#include "level/gui_manager.h"
#include "level/hanging_character.h"
#include "level/icicle.h"
#include "level/level_check.h"
#include "level/level_dialogs.h"
#include "platform/core/log.h"
#include "progress/config_controller.h"
#include "progress/game_data.h"
#include "progress/level_results.h"
#include "progress/prefs.h"
#include "progress/theme_shop.h"

namespace vellaby {

void GameManager::Describe(Fields& f) {
  f("data", data);
  f("RemainMonsters", RemainMonsters);
  f("keepsRecord", keepsRecord);
}

BowManager* GameManager::CurPlayer() const { return curPlayer_.Get(); }
void GameManager::SetCurPlayer(BowManager* p) { curPlayer_ = p; }

int GameManager::ArrowLimit(int level) const {
  if (level >= 0 && level < static_cast<int>(data.arrowLimits.size()))
    return data.arrowLimits[static_cast<size_t>(level)];
  Log::Error("GameManager: the level settings have no arrow limit for level {} ({} given)", level,
             data.arrowLimits.size());
  return 0;
}

void GameManager::PlayLevelOfTheme(int theme, int level) {
  ThemeShop* shop = ThemeShop::Ins();
  shop->SetCurLevel(level);
  levelTheme_ = theme == shop->CurThemId() ? -1 : theme;
}

int GameManager::LevelTheme() const {
  return levelTheme_ >= 0 ? levelTheme_ : ThemeShop::Ins()->CurThemId();
}

void GameManager::Start() {
  Singleton::Start();
  // Tells a level's author what is wrong with it, as vellaby-check-level would: always in a
  // debug build, and in a release build for a level from outside the shipped build list.
  if (const Scene* scene = Engine::Current().scenes().GetActiveScene()) {
    const std::string& root = Engine::Current().resources().root();
#ifndef NDEBUG
    LogLevelProblems(scene->buildIndex, root, true, scene->name);
#else
    if (OutsideShippedBuild(scene->buildIndex, scene->path, root))
      LogLevelProblems(scene->buildIndex, root, false, scene->name);
#endif
  }
  const int L = ThemeShop::Ins()->CurLevel();
  curTime_ = data.timeLimit;
  const int arrows = ArrowLimit(L);
  curArrow_ = static_cast<float>(arrows);
  lostLives_ = 0;

  vics_.clear();
  for (HangingCharacter* c : FindObjectsOfType<HangingCharacter>()) vics_.emplace_back(c);
  if (!vics_.empty()) {
    RemainMonsters = static_cast<int>(vics_.size());
    curVics_ = RemainMonsters;
  }

  if (Prefs::IsTutorialPassed()) {
    state = GameState::Playing;
  } else {
    state = GameState::Pause;
    LevelDialogs::ShowUnlessOtherActive(LevelDialog::FirstTutorial);
  }

  // A level scene without a HUD (a test's, a tool's) plays the same, unseen.
  if (GUIManager* hud = GUIManager::Find()) {
    hud->UpdateCoins();
    hud->UpdateTimer(curTime_, data.timeLimit);
    hud->UpdateArrow(arrows);
  }
  ShowTutorial(L);
}

void GameManager::Update() {
  if (state != GameState::Playing) return;
  if (curTime_ > 0) {
    curTime_ -= Time::deltaTime();
    if (GUIManager* hud = GUIManager::Find()) hud->UpdateTimer(curTime_, data.timeLimit);
    return;
  }
  curTime_ = std::clamp(curTime_, 0.0f, data.timeLimit);
  Fail();
}

void GameManager::Fail() {
  if (state == GameState::Fail) return;
  state = GameState::Fail;
  LevelResults::Raise(LevelResult::Lost);
  LevelDialogs::ShowUnlessOtherActive(LevelDialog::Gameover);
}

void GameManager::ArrowFinish() {
  if (curArrow_ <= 0 && state != GameState::Success) {
    // The last arrow may have dropped an icicle that is still to reach a rope: the level is
    // lost only once the ice has landed (it asks again as it shatters).
    for (const Icicle* ice : FindObjectsOfType<Icicle>())
      if (ice->falling()) return;
    Fail();
  }
}

void GameManager::CheckLevelPass() {
  curVics_ -= 1;
  if (curVics_ > 0) return;
  state = GameState::Success;
  stars_ = GetStar();

  if (!keepsRecord) {
    LevelResults::Raise(LevelResult::Won);
    LevelDialogs::ShowUnlessOtherActive(LevelDialog::Win);
    return;
  }
  GameData* gd = GameData::Ins();
  ThemeShop* shop = ThemeShop::Ins();
  const int L = shop->CurLevel();
  const int theme = LevelTheme();
  const std::string curKey = ThemeShop::LevelId(L, theme);
  const std::string nextKey = ThemeShop::LevelId(L + 1, theme);

  const bool hasNext = gd->GetLevelPref(nextKey) != nullptr;
  if (LevelPref* cur = gd->GetLevelPref(curKey)) {
    if (cur->stars < stars_) {
      cur->stars = stars_;
      hasBestScore = true;
    }
    // A level won is open, also one played while still locked (straight from the command line).
    cur->unlocked = 1;
  }
  if (hasNext) {
    LevelPref* next = gd->GetLevelPref(nextKey);
    gd->UpdateLevelPref(nextKey, true, next->stars);
  }
  // In 64 bits: the product of two 32-bit values cannot wrap there, and AddToken holds the
  // balance at its maximum.
  gd->AddToken(static_cast<long long>(stars_) * ConfigController::Ins()->config.coinsPerStar);

  // Only a win in the current theme moves the player on; the last level of another theme
  // (played straight from the command line) leaves the current theme where it is.
  if (const ThemeShopItem* item = shop->CurrentTheme();
      item && theme == shop->CurThemId() && L + 1 >= item->maxLevel)
    gd->prefData.curThemId =
        std::min(theme + 1, std::max(0, static_cast<int>(shop->items.size()) - 1));

  gd->SaveData();
  LevelResults::Raise(LevelResult::Won);
  LevelDialogs::ShowUnlessOtherActive(LevelDialog::Win);
  if (GUIManager* hud = GUIManager::Find()) hud->UpdateCoins();
}

int GameManager::GetStar() const {
  // Characters still at full life: the life every character starts the level with.
  const float full = static_cast<float>(CheckVictimLives(data.victimLife));
  const float lifeShare = full / static_cast<float>(RemainMonsters);
  const float timeUsed = 1.0f - curTime_ / data.timeLimit;
  int result = 0;
  for (const Goal& g : data.goals)
    if (lifeShare >= g.lifeRate && timeUsed <= g.timeRequire) {
      result = g.stars;
      break;
    }
  return std::clamp(result, 1, 3);
}

bool GameManager::IsAllDead() const {
  if (vics_.empty()) return false;
  size_t dead = 0;
  for (const auto& v : vics_)
    if (v && v->IsDead()) ++dead;
  return dead == vics_.size();
}

int GameManager::CheckVictimLives(int life) const {
  int n = 0;
  for (const auto& v : vics_)
    if (v && v->CurLife() == life) ++n;
  return n;
}

void GameManager::ShowTutorial(int level) {
  auto it = std::find_if(data.tutorials.begin(), data.tutorials.end(),
                         [level](const Tutorial& t) { return t.level == level; });
  if (it == data.tutorials.end()) return;
  LevelDialogs::ShowBook(it->type);
}

void GameManager::DebugHelp() const {
  Log::Info("{}___{}____{}", CheckVictimLives(3), CheckVictimLives(2), CheckVictimLives(1));
}

}  // namespace vellaby
