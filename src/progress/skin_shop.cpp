/*
 * Keeps the saved skin list in step with the catalogue and answers ownership from that list, so a
 * skin without an entry counts as not owned.
 */
#include "progress/skin_shop.h"

#include "platform/core/engine.h"
#include "progress/game_data.h"

namespace vellaby {

void SkinShop::Start() {
  // The base Start must still run, for its preferences setting.
  Singleton::Start();
  GameData::MakeEntriesWhenReady(*this, [this] { MakeEntries(); });
}

void SkinShop::MakeEntries() {
  auto& list = GameData::Ins()->prefData.skinData;
  for (size_t i = 0; i < skins.size(); ++i)
    GameData::UpdateItemPref(list, SkinId(static_cast<int>(i)), i == 0);
}

bool SkinShop::IsOwned(int index) {
  const BaseItemPref* e = GameData::GetItemPref(GameData::Ins()->prefData.skinData, SkinId(index));
  return e && e->unlocked == 1;
}

}  // namespace vellaby
