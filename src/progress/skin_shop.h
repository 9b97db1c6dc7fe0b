#pragma once
// SkinShop: the archer skins on sale, and one save entry per skin ("0", "1"... owned or not;
// skin 0 is owned from the start). The equipped skin is the save record's curSkinId; the level
// puts it on the archer when it starts.

#include <string>
#include <vector>

#include "platform/render/sprite.h"
#include "progress/catalogue_codec.h"
#include "progress/singleton.h"

namespace vellaby {

struct SkinItem {
  int price = 0;          // coins
  Sprite lockedHud;       // the picture while not owned
  Sprite unlockedHud;     // the picture once owned
  std::string name;       // what the shop calls it

  void Describe(Fields& f) {
    f("price", price);
    f("lockedHud", lockedHud);
    f("unlockedHud", unlockedHud);
    f("name", name);
  }
};

/// A catalogue is written inline as a list of skins, or as the path of a content file that holds
/// that list.
template <>
struct FieldCodec<std::vector<SkinItem>> : CatalogueCodec<SkinItem> {
  static void Read(const Json& j, std::vector<SkinItem>& v, Fields& f) {
    ReadList(j, v, f, "skins", "skins");
  }
};

class SkinShop : public Singleton<SkinShop> {
  VELLABY_COMPONENT(SkinShop)

 public:
  std::vector<SkinItem> skins;

  void Describe(Fields& f) override { f("skins", skins); }
  /// Makes the save entries and saves, once the player data has been loaded.
  void Start() override;

  /// Adds the missing skin entries in order (skin 0 owned), leaving those there. Does not save.
  void MakeEntries();
  /// Whether the record holds skin `index` as owned.
  static bool IsOwned(int index);
  static std::string SkinId(int index) { return std::to_string(index); }
};

}  // namespace vellaby
