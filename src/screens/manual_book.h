#pragma once

#include <vector>

#include "level/game_setting.h"
#include "progress/singleton.h"
#include "screens/manual_book_item.h"

namespace vellaby {

/// The pages of every topic; long-lived.
class ManualBook : public Singleton<ManualBook> {
  VELLABY_COMPONENT(ManualBook)
 public:
  std::vector<ManualBookItem> items;
  void Describe(Fields& f) override { f("items", items); }
  /// The first item of `type`, or null.
  const ManualBookItem* GetItem(BookType type) const;
};

}  // namespace vellaby
