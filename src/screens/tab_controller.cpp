/*
 * Keeps one tab selected and draws the tabs by their state. Init links the tabs and their contents
 * to this controller and opens the preset tab; from then on the buttons call the OnTab methods.
 * They share selectedTab, which decides the content to hide at the next change and the tab
 * ResetTabs leaves out of the idle look, so it has to be updated before ResetTabs runs.
 */
#include "screens/tab_controller.h"

#include "platform/core/game_object.h"
#include "screens/tab_button.h"
#include "screens/tab_content.h"

namespace vellaby {

void TabController::Describe(Fields& f) {
  f("titleText", titleText);
  f("tabButtons", tabButtons);
  f("selectedTab", selectedTab);
  f("idleTabSprite", idleTabSprite);
  f("idleTabColor", idleTabColor);
  f("hoverTabSprite", hoverTabSprite);
  f("hoverTabColor", hoverTabColor);
  f("selectedTabSprite", selectedTabSprite);
  f("selectedTabColor", selectedTabColor);
  f("onInit", onInit);
  f("onEnter", onEnter);
  f("onSelected", onSelected);
  f("onExit", onExit);
}

// An empty sprite keeps the current picture, so a state can differ by colour alone.
void TabController::SetLook(TabButton* button, const Sprite& sprite, Color color) {
  Image* img = button->tabImage.Get();
  if (!img) return;
  if (sprite) img->sprite = sprite;
  img->SetColor(color);
}

void TabController::Init() {
  for (const Ref<TabButton>& ref : tabButtons) {
    TabButton* b = ref.Get();
    if (!b) continue;
    b->controller_ = this;
    if (TabContent* c = b->content.Get()) {
      c->Show(false);
      c->tabController_ = this;
    }
    if (b == selectedTab.Get()) SetLook(b, selectedTabSprite, selectedTabColor);
    else SetLook(b, idleTabSprite, idleTabColor);
  }
  // Raised once the tabs are linked and their contents hidden, before the preset tab's content
  // shows.
  onInit.Invoke();
  if (TabButton* s = selectedTab.Get())
    if (TabContent* c = s->content.Get()) {
      c->Show(true);
      c->LoadContent();
    }
}

// Pressing the selected tab again is not filtered out: its content hides, shows and loads once
// more.
void TabController::OnTabSelected(TabButton* button) {
  if (TabButton* old = selectedTab.Get())
    if (TabContent* c = old->content.Get()) c->Show(false);
  selectedTab = button;
  SetLook(button, selectedTabSprite, selectedTabColor);
  if (Text* t = titleText.Get())
    if (Text* label = button->btnText.Get()) t->SetText(label->text());
  onSelected.Invoke();
  if (TabContent* c = button->content.Get()) {
    c->Show(true);
    c->LoadContent();
  }
  ResetTabs();
}

void TabController::OnTabEnter(TabButton* button) {
  if (button != selectedTab.Get()) {
    // Takes the hover look off any other tab first.
    ResetTabs();
    SetLook(button, hoverTabSprite, hoverTabColor);
  }
  onEnter.Invoke();
}

void TabController::OnTabExit(TabButton*) {
  ResetTabs();
  onExit.Invoke();
}

void TabController::ResetTabs() {
  for (const Ref<TabButton>& ref : tabButtons) {
    TabButton* b = ref.Get();
    if (!b) continue;
    if (b == selectedTab.Get()) {
      // The selected sprite was already applied by Init or OnTabSelected, so the colour is enough.
      if (Image* img = b->tabImage.Get()) img->SetColor(selectedTabColor);
    } else {
      SetLook(b, idleTabSprite, idleTabColor);
    }
  }
}

}  // namespace vellaby
