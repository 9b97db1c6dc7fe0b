#pragma once
// ThemeShop: the theme catalogue, the save entries of every theme and level, and the index of
// the level being played. Theme and level indices are 0-based; a theme is saved under its index
// ("2"), a level under its index within the theme, "_", and the theme's index ("3_1"). Level l
// of theme t is the build scene GAME_PLAY_SCENE + t * n + l, n being the levels per theme.

#include <string>
#include <vector>

#include "progress/catalogue_codec.h"
#include "progress/catalogue_limits.h"
#include "progress/singleton.h"

namespace vellaby {

struct ThemeShopItem {
  std::string name;
  std::string themHud;  // picture of the theme's card (sprite path)
  std::string flag;     // flag picture of the card (sprite path)
  int price = 0;        // total stars that unlock the theme
  int maxLevel = 0;     // levels in the theme

  void Describe(Fields& f) {
    f("name", name);
    f("themHud", themHud);
    f("flag", flag);
    f("price", price);
    f("maxLevel", maxLevel);
    f.Check(price >= 0, "price", "must not be negative (the stars that unlock the theme)");
    f.Check(maxLevel >= 0 && maxLevel <= kMaxLevelsPerTheme, "maxLevel",
            "must be from 0 to " + std::to_string(kMaxLevelsPerTheme) + " levels, not " +
                std::to_string(maxLevel));
  }
};

/// A catalogue is written inline as a list of themes, or as the path of a content file that
/// holds that list.
template <>
struct FieldCodec<std::vector<ThemeShopItem>> : CatalogueCodec<ThemeShopItem> {
  static void Read(const Json& j, std::vector<ThemeShopItem>& v, Fields& f) {
    ReadList(j, v, f, "themes", "items", kMaxThemes);
  }
};

class ThemeShop : public Singleton<ThemeShop> {
  VELLABY_COMPONENT(ThemeShop)

 public:
  std::vector<ThemeShopItem> items;
  int curLevel_ = 0;

  void Describe(Fields& f) override { f("items", items); }
  /// Makes the save entries and saves, once the player data has been loaded.
  void Start() override;

  /// The level being played (or about to be), within the current theme.
  int CurLevel() const { return curLevel_; }
  /// Keeps `value` when it is a level of the current theme, else 0.
  void SetCurLevel(int value);
  /// The current theme's index. A record's curThemId that names no theme of the catalogue is
  /// read as the nearest one (below 0 the first, past the end the last): the record is set to
  /// it, with one warning. Without themes the record's value, as it is.
  int CurThemId() const;

  /// The first-frame pass: brings the current theme into the catalogue (CurThemId), and adds
  /// the missing theme and level entries, theme by theme, keeping the state and stars of those
  /// there. Looks each id up once in a table of the record's entries. Does not save.
  void MakeEntries();
  /// Unlocks theme `theme` once the player's stars reach its price, and saves when it does.
  /// True when the theme is unlocked.
  bool CheckThemeUnlock(int theme);
  /// The current theme's item, or null when curThemId names no theme.
  const ThemeShopItem* CurrentTheme() const;
  /// The build index of the current level.
  int CurLevelScene() const;

  static std::string ThemeId(int theme) { return std::to_string(theme); }
  static std::string LevelId(int level, int theme) {
    return std::to_string(level) + "_" + std::to_string(theme);
  }
  /// The build index of level `level` of theme `theme`, with `maxLevel` levels per theme.
  static int LevelScene(int theme, int level, int maxLevel);

  /// The "themeShop" member of the state dump: {"curLevel", "curThemId"}; null without a shop.
  static Json DumpMember();
};

}  // namespace vellaby
