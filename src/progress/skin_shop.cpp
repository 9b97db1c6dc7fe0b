#include "progress/skin_shop.h"

#include "platform/core/engine.h"
#include "progress/game_data.h"

namespace vellaby {

void FieldCodec<std::vector<SkinItem>>::Read(const Json& j, std::vector<SkinItem>& v, Fields& f) {
  if (!j.is_string()) {
    if (!j.is_array())
      throw Fields::FieldError("expected a list of skins or a file path, found " + Fields::TypeOf(j));
    std::vector<SkinItem> out(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        Fields::ReadValue(j[i], out[i], f);
      } catch (const Fields::FieldError& e) {
        throw Fields::FieldError(e.what(), "[" + std::to_string(i) + "]" + e.suffix);
      }
    }
    v = std::move(out);
    return;
  }
  std::string path = j.get<std::string>();
  try {
    const Json& list = Engine::Current().resources().LoadJson(path);
    if (!list.is_array()) throw ContentError(path + ": expected a list of skins");
    ReadFields(Json::object({{"skins", list}}), [&v](Fields& nested) { nested("skins", v); },
               f.refs(), path);
  } catch (const ContentError& e) {
    throw Fields::FieldError(e.what());
  }
}

Json FieldCodec<std::vector<SkinItem>>::Write(const std::vector<SkinItem>& v, Fields& f) {
  Json arr = Json::array();
  for (const auto& item : v) arr.push_back(Fields::WriteValue(item, f));
  return arr;
}

void SkinShop::Start() {
  Singleton::Start();
  if (GameData::Ins()->isDataReady) {
    MakeEntries();
    GameData::Ins()->SaveData();
    return;
  }
  StartRoutine(MakeEntriesWhenReady());
}

Routine SkinShop::MakeEntriesWhenReady() {
  // Working on the fresh record before the start-up load would save over the player's progress.
  co_await WaitUntil([] { return GameData::Ins()->isDataReady; });
  MakeEntries();
  GameData::Ins()->SaveData();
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
