#pragma once
// TabController: a bar of tabs. Each TabButton tells it of presses and of the pointer entering
// and leaving; it gives every tab its idle, hover or selected look and shows the selected tab's
// content. Content may preset `selectedTab` and bind the four events.

#include <vector>

#include "platform/render/sprite.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace vellaby {

class TabButton;

class TabController : public Component {
  VELLABY_COMPONENT(TabController)
 public:
  Ref<Text> titleText;
  std::vector<Ref<TabButton>> tabButtons;
  Ref<TabButton> selectedTab;
  Sprite idleTabSprite;
  Color idleTabColor = Color::White();
  Sprite hoverTabSprite;
  Color hoverTabColor = Color::White();
  Sprite selectedTabSprite;
  Color selectedTabColor = Color::White();
  UIEvent<> onInit, onEnter, onSelected, onExit;

  void Describe(Fields& f) override;
  void Start() override { Init(); }
  void Init();
  void OnTabSelected(TabButton* button);
  void OnTabEnter(TabButton* button);
  void OnTabExit(TabButton* button);
  void ResetTabs();

 private:
  static void SetLook(TabButton* button, const Sprite& sprite, Color color);
};

}  // namespace vellaby
