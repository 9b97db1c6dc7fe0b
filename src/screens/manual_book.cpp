/*
 * Finds a topic's item by searching the content's list from the front.
 */
#include "screens/manual_book.h"

#include "level/game_setting.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/timer.h"
#include "platform/ui/grid_layout_group.h"
#include "screens/manual_book_item.h"

namespace vellaby {

// The pointer leads into items itself, so it must not be kept across a change to that vector.
const ManualBookItem* ManualBook::GetItem(BookType type) const {
  for (const ManualBookItem& item : items)
    if (item.type == type) return &item;
  return nullptr;
}

}  // namespace vellaby
