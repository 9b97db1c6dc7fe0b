#pragma once
// TabContent: the page a tab shows. LoadContent runs each time its tab is selected.

#include "platform/core/component.h"

namespace vellaby {

class TabController;

class TabContent : public Component {
  VELLABY_COMPONENT(TabContent)
 public:
  Ref<TabController> tabController_;

  void Show(bool isShow) { gameObject()->SetActive(isShow); }
  virtual void LoadContent() {}
};

}  // namespace vellaby
