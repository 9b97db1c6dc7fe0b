#pragma once
// The "dialogs" member of the state dump: the manager's current dialog, stack and showing
// dialogs, and what the player sees of the theme shop ("themeShop") or the level list
// ("levelList") while one of them is current.

#include "platform/core/json.h"

namespace vellaby {

Json DialogsDumpMember();

}  // namespace vellaby
