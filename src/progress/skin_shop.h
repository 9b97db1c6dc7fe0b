#pragma once
// SkinShop: the archer skins on sale, and one save entry per skin ("0", "1"... owned or not;
// skin 0 is owned from the start). The equipped skin is the save record's curSkinId; the level
// puts it on the archer when it starts.

#include <string>
#include <vector>

#include "platform/render/sprite.h"
#include "progress/catalogue_codec.h"
#include "progress/save_record.h"
#include "progress/singleton.h"

namespace vellaby {

/// The most skins a catalogue may list.
inline constexpr int kMaxSkins = 1000;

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
    f.Check(price >= 0 && price <= PrefData::kMaxToken, "price",
            "must be from 0 to " + std::to_string(PrefData::kMaxToken) + " coins, not " +
                std::to_string(price));
  }
};

/// A catalogue is written inline as a list of skins, or as the path of a content file that holds
/// that list.
template <>
struct FieldCodec<std::vector<SkinItem>> : CatalogueCodec<SkinItem> {
  static void Read(const Json& j, std::vector<SkinItem>& v, Fields& f) {
    ReadList(j, v, f, "skins", "skins", kMaxSkins);
  }
};

class SkinShop : public Singleton<SkinShop> {
  VELLABY_COMPONENT(SkinShop)

 public:
  std::vector<SkinItem> skins;

  void Describe(Fields& f) override { f("skins", skins); }
  /// Makes the save entries and saves, once the player data has been loaded.
  void Start() override;

  /// Adds the missing skin entries in order (skin 0 owned), leaving those there, and brings the
  /// equipped skin into the catalogue (CurSkinId). Does not save.
  void MakeEntries();
  /// The equipped skin's index. A record's curSkinId that names no skin of the catalogue is read
  /// as the nearest one, and the record set to it with one warning. Without skins, the record's
  /// value as it is.
  int CurSkinId() const;
  /// Whether the record holds skin `index` as owned.
  static bool IsOwned(int index);
  static std::string SkinId(int index) { return std::to_string(index); }
};

}  // namespace vellaby
