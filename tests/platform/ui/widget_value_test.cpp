// Value widgets tell of the player's moves only: a value set from code (a dialog showing the
// current volume, a scroll view moving its bar) raises no change event, so showing a setting can
// never change it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_fixture.h"

namespace vellaby::test {
namespace {

/// A 400 x 40 track at the screen's centre (x 760 to 1160 in pixels) with a handle area that
/// fills it; the widget takes the pointer through its image.
class WidgetValueTest : public UiTest {
 protected:
  GameObject* Track(const std::string& name) {
    GameObject* t = Box(MakeCanvas(), name, {}, {400, 40});
    t->AddComponent<Image>();
    return t;
  }
  RectTransform* Handle(GameObject* track, Vec2 size) {
    GameObject* area = Widget(track, "Handle Area", {0, 0}, {1, 1}, {}, {});
    return Widget(area, "Handle", {0, 0}, {0, 1}, {}, size)->GetComponent<RectTransform>();
  }
};

TEST_F(WidgetValueTest, ASliderSetFromCodeIsSilentAndThePlayersMovesAreAnnouncedOncePerChange) {
  GameObject* track = Track("Slider");
  auto* slider = track->AddComponent<Slider>();
  slider->handleRect = Handle(track, {20, 0});
  std::vector<float> changes;
  slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });
  Frame();

  slider->SetValue(0.4f);
  slider->SetNormalizedValue(0.9f);
  slider->SetValue(7);  // clamped
  EXPECT_FLOAT_EQ(slider->value(), 1);
  EXPECT_FLOAT_EQ(slider->handleRect->anchorMin().x, 1) << "the handle still follows";
  EXPECT_TRUE(changes.empty());

  pointer.Down({760 + 100, 540});
  Frame();
  pointer.Move({760 + 300, 545});
  Frame();
  pointer.Move({760 + 300, 530});  // along the track nothing changed
  Frame();
  pointer.Move({2000, 545});
  Frame();
  pointer.Move({2100, 545});  // held at the end
  Frame();
  pointer.Up({2100, 545});
  Frame();
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_NEAR(changes[0], 0.25f, 1e-4f);
  EXPECT_NEAR(changes[1], 0.75f, 1e-4f);
  EXPECT_FLOAT_EQ(changes[2], 1);
}

TEST_F(WidgetValueTest, AScrollbarSetFromCodeIsSilentAndADragIsAnnounced) {
  GameObject* track = Track("Scrollbar");
  auto* bar = track->AddComponent<Scrollbar>();
  bar->handleRect = Handle(track, {});
  bar->handleRect->gameObject()->AddComponent<Image>();
  std::vector<float> changes;
  bar->onValueChanged.AddListener([&](float v) { changes.push_back(v); });
  Frame();

  bar->SetValue(0.5f);
  bar->SetValue(-2);
  EXPECT_FLOAT_EQ(bar->value(), 0);
  EXPECT_TRUE(changes.empty());

  // The handle (a fifth of the track) sits at the left; grabbed at its centre and dragged by
  // half of the free length.
  pointer.Down({760 + 40, 540});
  Frame();
  for (float x : {760 + 80.0f, 760 + 120.0f, 760 + 200.0f}) {
    pointer.Move({x, 540});
    Frame();
  }
  pointer.Up({760 + 200, 540});
  Frame();
  ASSERT_FALSE(changes.empty());
  EXPECT_NEAR(changes.back(), 0.5f, 1e-4f);
  EXPECT_NEAR(bar->value(), 0.5f, 1e-4f);
}

TEST_F(WidgetValueTest, ADropdownSetFromCodeIsSilentAndAChosenItemIsAnnounced) {
  GameObject* d = Track("Language");
  GameObject* tpl = Widget(d, "Template", {0, 0}, {1, 0}, {}, {0, 200}, {0.5f, 1});
  tpl->AddComponent<Image>();
  GameObject* item = Widget(tpl, "Item", {0, 1}, {1, 1}, {}, {0, 50}, {0.5f, 1});
  item->AddComponent<Image>();
  tpl->SetActive(false);
  auto* dd = d->AddComponent<Dropdown>();
  dd->template_ = tpl->GetComponent<RectTransform>();
  dd->itemTemplate = item->GetComponent<RectTransform>();
  dd->AddOptions({"English", "Français", "Deutsch"});
  std::vector<int> changes;
  dd->onValueChanged.AddListener([&](int v) { changes.push_back(v); });
  Frame();

  dd->SetValue(2);
  EXPECT_EQ(dd->value(), 2);
  EXPECT_TRUE(changes.empty());

  Click({960, 540});
  ASSERT_TRUE(dd->IsExpanded());
  GameObject* first = nullptr;
  for (GameObject* c : dd->list()->children())
    if (c->activeSelf() && c->name.rfind("Item 0", 0) == 0) first = c;
  ASSERT_NE(first, nullptr);
  Vec2 q[4];
  first->GetComponent<RectTransform>()->ScreenCorners(q);
  Click((q[0] + q[2]) * 0.5f);
  EXPECT_EQ(dd->value(), 0);
  EXPECT_EQ(changes, (std::vector<int>{0}));
}

}  // namespace
}  // namespace vellaby::test
