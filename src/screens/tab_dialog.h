#pragma once
// TabDialog: a dialog of pages, one shown at a time. Subclasses decide what a visible, selected
// and unselected tab does; by default the selected tab's content shows and the others hide.

#include <string>
#include <vector>

#include "screens/dialog.h"

namespace vellaby {

class TabDialog : public Dialog {
  VELLABY_COMPONENT(TabDialog)
 public:
  TabDialog();

  std::vector<Ref<GameObject>> tabButtons;
  std::vector<Ref<GameObject>> tabContents;
  std::vector<Ref<GameObject>> tabNameObjects;
  std::vector<std::string> tabName;
  int currentTab = 0;

  void Describe(Fields& f) override;
  virtual void TabVisible(int) {}
  virtual void TabSelected(int index);
  virtual void TabUnselected(int index);
  void TabChanged(int index);
  /// TabChanged, only for another tab than the current one.
  void SetCurrentTab(int index);
};

}  // namespace vellaby
