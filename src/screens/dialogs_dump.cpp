/*
 * Starts from the manager's own state and adds the details of the current dialog when it is one of
 * the kinds that can describe themselves.
 */
#include "screens/dialogs_dump.h"

#include "screens/book_dialog.h"
#include "screens/dialog_db.h"
#include "screens/first_tutorial_dialog.h"
#include "screens/level_list_dialog.h"
#include "screens/setting_dialog.h"
#include "screens/theme_shop_dialog.h"

namespace vellaby {

Json DialogsDumpMember() {
  Json out = DialogDB::StateJson();
  if (!DialogDB::HasInstance()) return out;
  Dialog* current = DialogDB::Ins()->current.Get();
  // A dynamic_cast of null gives null, so with no current dialog none of these members is added.
  if (auto* shop = dynamic_cast<ThemeShopDialog*>(current)) out["themeShop"] = shop->DumpState();
  if (auto* list = dynamic_cast<LevelListDialog*>(current)) out["levelList"] = list->DumpState();
  if (auto* book = dynamic_cast<BookDialog*>(current)) out["book"] = book->DumpState();
  // The tutorial shares the "book" key with the book dialog.
  if (auto* tut = dynamic_cast<FirstTutorialDialog*>(current)) out["book"] = tut->DumpState();
  if (auto* set = dynamic_cast<SettingDialog*>(current)) out["settings"] = set->DumpState();
  return out;
}

}  // namespace vellaby
