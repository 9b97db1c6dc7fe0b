/*
 * Hands the screens' component classes to the registry, one Add call per class, with the class
 * given as the template argument. It keeps no state and reads nothing back; its whole effect is on
 * the registry passed in. The calls are grouped by topic, and none uses the result of another. A
 * new component needs its header included above as well as a line in the function.
 */
#include "screens/board_panel.h"
#include "screens/screens_components.h"

#include "platform/core/component_registry.h"
#include "screens/ads_rewarded_repeating.h"
#include "screens/button_base.h"
#include "screens/button_goto_scene.h"
#include "screens/button_key.h"
#include "screens/daily_gift_controller.h"
#include "screens/dialog.h"
#include "screens/dialog_anim.h"
#include "screens/dialog_db.h"
#include "screens/dialog_overlay.h"
#include "screens/first_scene_controller.h"
#include "screens/fixed_bar_scroll_rect.h"
#include "screens/grid_slider_dialog.h"
#include "screens/grid_slider_page_ui.h"
#include "screens/grid_slider_ui.h"
#include "screens/home_archer.h"
#include "screens/level_item_ui.h"
#include "screens/level_list_dialog.h"
#include "screens/localize.h"
#include "screens/localize_image.h"
#include "screens/localize_tm.h"
#include "screens/main_controller.h"
#include "screens/main_gui_anim.h"
#include "screens/my_button.h"
#include "screens/ok_dialog.h"
#include "screens/open_dialog_btn.h"
#include "screens/out_of_coins_dialog.h"
#include "screens/popup_dialog.h"
#include "screens/quit_game_dialog.h"
#include "screens/rate_dialog.h"
#include "screens/safe_area_fitter.h"
#include "screens/screen_fader.h"
#include "screens/screen_fitter.h"
#include "screens/scroll_view_content.h"
#include "screens/set_cam.h"
#include "screens/setting_dialog.h"
#include "screens/skin_purchase_confirm_dialog.h"
#include "screens/skin_shop_dialog.h"
#include "screens/skin_unlocked_dialog.h"
#include "screens/snap_scroll_rect.h"
#include "screens/sound_btn.h"
#include "screens/tab_button.h"
#include "screens/tab_content.h"
#include "screens/tab_controller.h"
#include "screens/tab_dialog.h"
#include "screens/theme_item_ui.h"
#include "screens/theme_shop_dialog.h"
#include "screens/timer_text.h"
#include "screens/toast.h"
#include "screens/typing_txt.h"
#include "screens/user_rate_controller.h"
#include "screens/yes_no_dialog.h"
#include "screens/editor_screen.h"

namespace vellaby {

// There is no guard against a second call: each call adds the whole list to the given registry
// again.
void RegisterScreensComponents(ComponentRegistry& r) {
  r.Add<DialogDB>();
  r.Add<BoardPanel>();
  r.Add<Dialog>();
  // Added as a component in its own right, besides being the base of QuitGameDialog and
  // RateDialog, which have their own lines below.
  r.Add<YesNoDialog>();
  r.Add<OkDialog>();
  r.Add<DialogAnim>();
  r.Add<DialogOverlay>();
  r.Add<ButtonBase>();
  r.Add<OpenDialogBtn>();
  // MyButton behaves as ButtonBase does, yet it is a distinct type and so has its own line.
  r.Add<MyButton>();
  r.Add<ButtonGotoScene>();
  r.Add<ButtonKey>();
  // Only the type is passed here; the single instance is set up by MakeSingleton when a component
  // of this class wakes.
  r.Add<MainController>();
  r.Add<MainGUIAnim>();
  r.Add<QuitGameDialog>();
  r.Add<RateDialog>();
  r.Add<FirstSceneController>();
  r.Add<TypingTxt>();
  // scene flow
  r.Add<ScreenFader>();
  r.Add<SetCam>();
  // the theme shop and the level list
  r.Add<GridSliderDialog>();
  r.Add<GridSliderPageUI>();
  r.Add<GridSliderUI>();
  r.Add<ThemeShopDialog>();
  r.Add<ThemeItemUI>();
  r.Add<LevelListDialog>();
  r.Add<LevelItemUI>();
  // languages, the paged scroller and the settings
  r.Add<Localize>();
  r.Add<LocalizeTM>();
  r.Add<LocalizeImage>();
  r.Add<SnapScrollRect>();
  r.Add<ScrollViewContent>();
  r.Add<SettingDialog>();
  // skins, timed rewards and the small widgets
  r.Add<SkinShopDialog>();
  r.Add<SkinPurchaseConfirmDialog>();
  r.Add<SkinUnlockedDialog>();
  r.Add<OutOfCoinsDialog>();
  r.Add<PopupDialog>();
  r.Add<DailyGiftController>();
  r.Add<AdsRewardedRepeating>();
  r.Add<UserRateController>();
  r.Add<TimerText>();
  r.Add<Toast>();
  r.Add<SoundBtn>();
  r.Add<TabController>();
  r.Add<TabButton>();
  r.Add<TabContent>();
  r.Add<TabDialog>();
  // The two fitters are not interchangeable: ScreenFitter scales a world sprite to the camera's
  // view, SafeAreaFitter anchors a UI rectangle.
  r.Add<ScreenFitter>();
  r.Add<SafeAreaFitter>();
  r.Add<FixedBarScrollRect>();
  r.Add<HomeArcher>();
  // These last three classes have no header of their own name among the includes above, so an
  // include that seems unused may be the one that declares them.
  r.Add<WorkshopScreen>();
  r.Add<LevelEditor>();
  r.Add<WorkshopReturn>();
}

}  // namespace vellaby
