// Fuzzes a loaded record in play: the input's first bytes choose the numbers content and the
// clock would give (coins per star, the gift's bonus and period, a skin's price, the catalogue,
// the level won, the time now and a stamp), the rest is the save text. The record is loaded,
// the shops make their entries, and then it is played: a win, the daily gift, a purchase.
// Nothing may crash or overflow, and after each step the record must hold what the game
// promises: coins from 0 to the maximum, each step's coins exactly its saturated sum, the
// current theme and skin in the catalogue, a won level open.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_engine.h"
#include "level/game_manager.h"
#include "progress/config_controller.h"
#include "progress/game_data.h"
#include "progress/skin_shop.h"
#include "progress/theme_shop.h"
#include "progress/time_actions.h"
#include "screens/daily_gift_controller.h"
#include "screens/dialog_db.h"
#include "screens/skin_purchase_confirm_dialog.h"

using namespace vellaby;

namespace {
Engine* g_engine = nullptr;

void Expect(bool ok) {
  if (!ok) std::abort();
}

void ExpectHeld(const PrefData& d, int themes, int skins) {
  Expect(d.token >= 0 && d.token <= PrefData::kMaxToken);
  Expect(d.curThemId >= 0 && d.curThemId < themes);
  Expect(d.curSkinId >= 0 && d.curSkinId < skins);
}

template <class T>
T* Make(const char* name) {
  return g_engine->world().Create(name)->AddComponent<T>();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_engine = fuzz::NewEngine(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider in(bytes, size);
  const int coinsPerStar = in.ConsumeIntegral<int>();
  const int bonus = in.ConsumeIntegral<int>();
  const int period = in.ConsumeIntegral<int>();
  const int price = in.ConsumeIntegral<int>();
  const int themes = in.ConsumeIntegralInRange(1, 4);
  const int levels = in.ConsumeIntegralInRange(1, 12);
  const int level = in.ConsumeIntegral<int>();
  const int victimLife = in.ConsumeIntegral<int>();
  const float timeLimit = in.ConsumeFloatingPoint<float>();
  const float timeLeft = in.ConsumeFloatingPoint<float>();
  const double now = in.ConsumeFloatingPoint<double>();
  const bool stamped = in.ConsumeBool();
  const double stamp = in.ConsumeFloatingPoint<double>();
  const std::string text = in.ConsumeRemainingBytesAsString();

  TimeActions::SetClockStart(now, g_engine->clock().unscaledTime());
  auto* data = Make<GameData>("GameData");
  data->LoadData(text);
  data->isDataReady = true;
  if (stamped) data->UpdateAction("daily_gift", TimeActions::StampText(stamp));

  auto* config = Make<ConfigController>("ConfigController");
  config->config.coinsPerStar = coinsPerStar;
  auto* shop = Make<ThemeShop>("ThemeShop");
  for (int t = 0; t < themes; ++t) shop->items.push_back({"Theme", "", "", t * 10, levels});
  auto* skins = Make<SkinShop>("SkinShop");
  skins->skins.resize(3);
  skins->skins[1].price = price;

  shop->MakeEntries();
  skins->MakeEntries();
  ExpectHeld(data->prefData, themes, 3);

  // A win of the chosen level (kept in the theme's range by CurLevel).
  auto* gm = Make<GameManager>("GameManager");
  gm->data.timeLimit = timeLimit;
  gm->data.victimLife = victimLife;
  gm->data.goals = {{0.0f, 1.0f, 3}};
  gm->curTime_ = timeLeft;
  gm->curVics_ = 1;
  shop->SetCurLevel(level);
  const int before = data->prefData.token;
  const std::string won = ThemeShop::LevelId(shop->CurLevel(), data->prefData.curThemId);
  gm->CheckLevelPass();
  Expect(gm->state == GameManager::GameState::Success);
  Expect(gm->stars_ >= 1 && gm->stars_ <= 3);
  ExpectHeld(data->prefData, themes, 3);
  Expect(data->prefData.token == AddTokens(before, static_cast<long long>(gm->stars_) * coinsPerStar));
  const LevelPref* entry = data->GetLevelPref(won);
  Expect(entry && entry->unlocked == 1 && entry->stars >= gm->stars_);

  // The dialogs the gift and the purchase show (made after the win, whose dialogs are the
  // end-of-level flow's concern, not the record's).
  auto* db = Make<DialogDB>("DialogDB");
  db->baseDialogs.resize(22);
  db->baseDialogs[7] = {"prefabs/dialogs/reward.json"};
  db->baseDialogs[18] = {"prefabs/dialogs/skin_purchase_confirm.json"};
  db->baseDialogs[19] = {"prefabs/dialogs/skin_unlocked.json"};

  // The daily gift: paid when available, and its countdown set from whatever the stamp holds.
  auto* gift = Make<DailyGiftController>("Gift");
  gift->actionName = "daily_gift";
  gift->repeatRateSeconds = period;
  gift->medalBonus_ = bonus;
  gift->timerText = g_engine->world().Create("Countdown")->AddComponent<TimerText>();
  const bool available = TimeActions::IsActionAvailable("daily_gift", period, true);
  const int beforeGift = data->prefData.token;
  gift->OpenGift();
  Expect(data->prefData.token == (available ? AddTokens(beforeGift, bonus) : beforeGift));
  gift->UpdateAction();
  ExpectHeld(data->prefData, themes, 3);

  // A purchase of skin 1 at the chosen price.
  const int beforeBuy = data->prefData.token;
  const bool owned = SkinShop::IsOwned(1);
  Dialog* confirm = db->GetDialog(DialogType::SkinPurchaseConfirm);
  auto* buy = confirm->gameObject()->GetComponent<SkinPurchaseConfirmDialog>();
  buy->UpdateUI(1);
  buy->Purchase();
  const bool paid = price >= 0 && beforeBuy >= price;
  Expect(data->prefData.token == (paid ? beforeBuy - price : beforeBuy));
  Expect(SkinShop::IsOwned(1) == (owned || paid));
  ExpectHeld(data->prefData, themes, 3);

  // What a saved record reads back as is what was played.
  data->SaveData();
  auto back = ReadSaveText(WriteSaveText(data->prefData));
  Expect(back && back->token == data->prefData.token);

  TimeActions::ClearClockStart();
  fuzz::ClearWorld(*g_engine);
  return 0;
}
