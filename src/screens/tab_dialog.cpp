/*
 * Switches a dialog between pages, either by a "TabChanged" message or by a direct call. Both end
 * in TabChanged, which stores the index and then runs the virtual hooks for each button.
 */
#include "screens/tab_dialog.h"

#include "platform/core/game_object.h"

namespace vellaby {

TabDialog::TabDialog() {
  Listen("TabChanged", [this](const MessageArg& a) {
    if (const int* i = std::get_if<int>(&a)) TabChanged(*i);
  });
}

void TabDialog::Describe(Fields& f) {
  Dialog::Describe(f);
  f("tabButtons", tabButtons);
  f("tabContents", tabContents);
  f("tabNameObjects", tabNameObjects);
  f("tabName", tabName);
  f("currentTab", currentTab);
}

void TabDialog::TabSelected(int index) {
  if (index >= 0 && index < static_cast<int>(tabContents.size()))
    if (GameObject* c = tabContents[static_cast<size_t>(index)].Get()) c->SetActive(true);
}

void TabDialog::TabUnselected(int index) {
  if (index >= 0 && index < static_cast<int>(tabContents.size()))
    if (GameObject* c = tabContents[static_cast<size_t>(index)].Get()) c->SetActive(false);
}

// The loop counts buttons, not contents, and the hooks check their own range. With 3 buttons and 2
// contents, index 2 hides contents 0 and 1 and shows none. currentTab is set first, so overridden
// hooks already see the new tab.
void TabDialog::TabChanged(int index) {
  currentTab = index;
  for (int i = 0; i < static_cast<int>(tabButtons.size()); ++i) {
    TabVisible(i);
    if (i == index) TabSelected(i);
    else TabUnselected(i);
  }
}

void TabDialog::SetCurrentTab(int index) {
  if (index != currentTab) TabChanged(index);
}

}  // namespace vellaby
