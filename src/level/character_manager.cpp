#include "level/character_manager.h"

#include "level/bow_manager.h"
#include "level/game_manager.h"
#include "platform/core/log.h"
#include "platform/core/timer.h"
#include "platform/input/input.h"
#include "platform/ui/event_system.h"
#include "progress/game_data.h"

namespace vellaby {

void CharacterManager::Start() { ActivateChac(GameData::Ins()->prefData.curSkinId); }

void CharacterManager::ActivateChac(int index) {
  // A save may name an archer this level does not have (a record from a newer build, or one
  // edited by hand); the level is then played by the first archer rather than by nobody. The
  // save keeps its choice.
  const bool present = index >= 0 && index < static_cast<int>(characters.size()) &&
                       characters[static_cast<size_t>(index)].Get();
  if (!present && !characters.empty()) {
    Log::Warning("the chosen archer {} is not in this level; the first archer plays", index);
    index = 0;
  }
  for (size_t i = 0; i < characters.size(); ++i) {
    BowManager* b = characters[i].Get();
    if (!b) continue;
    const bool chosen = static_cast<int>(i) == index;
    b->gameObject()->SetActive(chosen);
    if (chosen) GameManager::Ins()->SetCurPlayer(b);
  }
}

}  // namespace vellaby
