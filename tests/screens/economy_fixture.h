#pragma once
// The coin economy on its real templates: the player's record, the shipped skin catalogue with
// prices made to order, the dialog manager with the reward, out-of-coins, rate and skin dialogs,
// and a clock the test sets.

#include <string>

#include "platform/core/game_object.h"
#include "progress/game_data.h"
#include "progress/prefs.h"
#include "progress/skin_shop.h"
#include "progress/time_actions.h"
#include "screens/dialog_db.h"
#include "support/headless.h"

namespace vellaby::test {

class EconomyTest : public HeadlessTest {
 protected:
  static constexpr double kT0 = 1800000000.0;

  EconomyTest() : HeadlessTest(VELLABY_SOURCE_CONTENT) {
    TimeActions::SetClockStart(kT0, engine.clock().unscaledTime());
    data = Spawn("GameData")->AddComponent<GameData>();
    data->LoadData({});
    data->isDataReady = true;
    skins = Spawn("SkinShop")->AddComponent<SkinShop>([](SkinShop& s) {
      for (int i = 0; i < 4; ++i) {
        SkinItem item;
        item.price = i * 250;  // 0, 250, 500, 750
        item.name = "Skin " + std::to_string(i);
        item.lockedHud = Sprite::Load("sprites/ui/skins/skin_" + std::to_string(i % 3) + "_locked.svg");
        item.unlockedHud = Sprite::Load("sprites/ui/skins/skin_" + std::to_string(i % 3) + "_unlocked.svg");
        s.skins.push_back(item);
      }
    });
    db = Spawn("DialogDB")->AddComponent<DialogDB>();
    db->baseDialogs.resize(22);
    db->baseDialogs[5] = {"prefabs/dialogs/rate_game.json"};
    db->baseDialogs[6] = {"prefabs/dialogs/message.json"};
    db->baseDialogs[7] = {"prefabs/dialogs/reward.json"};
    db->baseDialogs[9] = {"prefabs/dialogs/out_of_coins.json"};
    db->baseDialogs[17] = {"prefabs/dialogs/skin_shop.json"};
    db->baseDialogs[18] = {"prefabs/dialogs/skin_purchase_confirm.json"};
    db->baseDialogs[19] = {"prefabs/dialogs/skin_unlocked.json"};
    Frame();
  }
  ~EconomyTest() override {
    TimeActions::ClearClockStart();
    engine.clock().SetTimeScale(1);
  }

  /// Moves the local clock on without running the game.
  void Advance(double seconds) {
    TimeActions::SetClockStart(TimeActions::GetCurrentTime() + seconds, engine.clock().unscaledTime());
  }
  template <class D>
  D* Current() const {
    Dialog* d = db->current.Get();
    return d ? d->gameObject()->GetComponent<D>() : nullptr;
  }
  std::string CurrentType() const {
    Dialog* d = db->current.Get();
    return d ? DialogTypeName(d->dialogType) : "none";
  }
  std::optional<PrefData> Saved() const { return ReadSaveText(Prefs::gameData()); }
  /// Long enough for any in- or out-animation.
  void Settle() { RunFor(0.6); }

  GameData* data = nullptr;
  SkinShop* skins = nullptr;
  DialogDB* db = nullptr;
};

}  // namespace vellaby::test
