/*
 * Brings the save record in line with the skin catalogue once the player data is ready, adding
 * missing entries and moving an equipped index outside the catalogue to the nearest skin.
 * MakeEntries and CurSkinId change GameData's record in place through references, while IsOwned
 * only looks an entry up.
 */
#include "progress/skin_shop.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "progress/game_data.h"

namespace vellaby {

void SkinShop::Start() {
  Singleton::Start();
  GameData::MakeEntriesWhenReady(*this, [this] { MakeEntries(); });
}

void SkinShop::MakeEntries() {
  auto& list = GameData::Ins()->prefData.skinData;
  // UpdateItemPref's steps, each id found through a table rather than a search of the list.
  std::unordered_map<std::string, size_t> at;
  at.reserve(list.size() + skins.size());
  for (size_t i = 0; i < list.size(); ++i) at.emplace(list[i].id, i);
  for (size_t i = 0; i < skins.size(); ++i) {
    std::string id = SkinId(static_cast<int>(i));
    if (auto it = at.find(id); it == at.end()) {
      // The position is noted before the append, and the id copied before it is moved into the
      // entry.
      at.emplace(id, list.size());
      list.emplace_back(std::move(id), i == 0);
    } else if (BaseItemPref& e = list[it->second]; e.unlocked == 0) {
      e.unlocked = i == 0 ? 1 : 0;
    }
  }
  CurSkinId();
}

int SkinShop::CurSkinId() const {
  int& id = GameData::Ins()->prefData.curSkinId;
  if (skins.empty()) return id;
  // Of 3 skins, a saved 7 gives 2 and -1 gives 0; the empty return above keeps clamp's upper bound
  // from being -1.
  const int nearest = std::clamp(id, 0, static_cast<int>(skins.size()) - 1);
  if (nearest != id) {
    Log::Warning("the save record's equipped skin {} is not a skin of the catalogue (0 to {}); "
                 "skin {} is worn",
                 id, skins.size() - 1, nearest);
    id = nearest;
  }
  return id;
}

bool SkinShop::IsOwned(int index) {
  const BaseItemPref* e = GameData::GetItemPref(GameData::Ins()->prefData.skinData, SkinId(index));
  return e && e->unlocked == 1;
}

}  // namespace vellaby
