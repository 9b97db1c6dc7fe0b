#include "app/game_state_dump.h"

#include "level/bow_manager.h"
#include "level/character_manager.h"
#include "level/hint_button.h"
#include "level/level_state.h"
#include "platform/app/frame_overlay.h"
#include "platform/app/state_dump.h"
#include "platform/core/engine.h"
#include "platform/online/analytics_events.h"
#include "platform/online/url_opener.h"
#include "platform/ui/event_system.h"
#include "progress/game_context.h"
#include "progress/game_data.h"
#include "progress/theme_shop.h"
#include "screens/editor_screen.h"
#include "screens/board_panel.h"
#include "screens/daily_gift_controller.h"
#include "screens/dialogs_dump.h"
#include "screens/localize.h"
#include "screens/screen_fader.h"
#include "screens/skin_shop_dialog.h"
#include "screens/toast.h"
#include "services/firebase_controller.h"
#include "services/internet_checking.h"
#include "services/leaderboard.h"
#include "services/mediation_ads.h"

namespace vellaby {

void AddGameDumpMembers(StateDump& dump, Engine& engine, FrameOverlay& overlay) {
  dump.Add("scene", [&engine] { return StateDump::SceneMember(engine); });
  dump.Add("dialogs", [] { return DialogsDumpMember(); });
  dump.Add("locale", [] { return LocaleDumpMember(); });
  dump.Add("save", [] {
    if (!GameData::HasInstance()) return Json(nullptr);
    return Json::parse(WriteSaveText(GameData::Ins()->prefData));
  });
  // Whether the newest record is stored, or waits in memory after a write the disk refused.
  dump.Add("saving", [] { return GameData::DumpMember(); });
  dump.Add("level", [] { return LevelState::DumpMember(); });
  dump.Add("ads", [] { return MediationAds::DumpMember(); });
  dump.Add("physics", [&engine] { return StateDump::PhysicsMember(engine); });
  dump.Add("overlay", [&overlay] { return overlay.DumpMember(); });
  dump.Add("themeShop", [] { return ThemeShop::DumpMember(); });
  dump.Add("shop", [] { return SkinShopDialog::DumpMember(); });
  dump.Add("gift", [] { return DailyGiftController::DumpMember(); });
  dump.Add("toast", [] { return Toast::DumpMember(); });
  // Which archer the level plays: the index, among the level's archers, of the one switched on.
  dump.Add("archer", [] {
    auto* chars = FindObjectOfType<CharacterManager>();
    if (!chars) return Json(nullptr);
    Json playing = nullptr;
    for (size_t i = 0; i < chars->characters.size(); ++i)
      if (BowManager* b = chars->characters[i].Get(); b && b->gameObject()->activeSelf())
        playing = static_cast<int>(i);
    return Json{{"playing", playing}, {"archers", chars->characters.size()}};
  });
  // The level's hint: idle, thinking, shown (the shot's aim, pull and frame) or none-found, its
  // price and whether it is free or shows the whole solution.
  dump.Add("hint", [] { return HintButton::DumpMember(); });
  dump.Add("fader", [] { return ScreenFader::DumpMember(); });
  // The widget with the keyboard focus, and whether gameplay holds the focus keys.
  dump.Add("focus", [&engine] {
    auto* events = engine.FindService<EventSystem>();
    if (!events) return Json(nullptr);
    GameObject* o = events->selectedObject();
    return Json{{"selected", o ? Json(o->name) : Json(nullptr)}, {"held", events->navigationHeld()}};
  });
  // The account and the cloud record, and what the offline stand-ins were asked to send or open.
  dump.Add("online", [&engine] {
    Json online = FirebaseController::DumpMember(engine);
    online["internet"] = InternetChecking::DumpMember();
    online["events"] = AnalyticsEvents::Unsent();
    online["urls"] = UrlOpener::NotOpened();
    return online;
  });
  // The level board last opened: its top entries, the player's place and own best.
  dump.Add("leaderboard", [] {
    Json j = Leaderboard::DumpMember();
    if (j.is_object()) j["panel"] = BoardPanel::DumpState(FindObjectOfType<BoardPanel>());
    return j;
  });
  // The game's services of this run, in the order they registered (the reverse of teardown).
  dump.Add("context", [&engine] { return Json(GameContext::Of(engine).Names()); });
  dump.Add("editor", [&engine] { return EditorDumpMember(engine); });
}

}  // namespace vellaby
