// A still interface is neither laid out nor cast at again, yet everything that changes it is
// noticed: hover follows widgets that come, go or move under a still pointer, and the layout
// follows settings written as plain fields.
#include <gtest/gtest.h>

#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_fixture.h"

namespace vellaby::test {
namespace {

class Hover : public Component, public IPointerEnterHandler, public IPointerExitHandler {
  VELLABY_COMPONENT(Hover)
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerEnter(PointerEventData&) override { log->push_back(name() + ":enter"); }
  void OnPointerExit(PointerEventData&) override { log->push_back(name() + ":exit"); }
};

/// Counts its layouts; its own settings never change.
class CountingGroup : public LayoutGroup {
  VELLABY_COMPONENT(CountingGroup)
 public:
  int layouts = 0;
  void SetLayout() override { ++layouts; }
  bool SettingsChanged() override { return false; }
};

class UiChangesTest : public UiTest {
 protected:
  UiChangesTest() {
    canvasObject = MakeCanvas();
    canvas = canvasObject->GetComponent<Canvas>();
    panel = Box(canvasObject, "Panel", {}, {600, 600});
    widget = Box(panel, "Widget", {300, 0}, {100, 100});
    image = widget->AddComponent<Image>();
    widget->AddComponent<Hover>()->log = &log;
    pointer.Move(under);
    Frame();
  }
  /// A second canvas with a full-screen cover that takes the pointer, drawn below the first.
  GameObject* Cover() {
    GameObject* c = MakeCanvas("Cover", -1);
    GameObject* cover = Widget(c, "Cover", {0, 0}, {1, 1}, {}, {});
    cover->AddComponent<Image>();
    return c;
  }

  const Vec2 under{960 + 300, 540};
  std::vector<std::string> log;
  GameObject* canvasObject;
  Canvas* canvas;
  GameObject* panel;
  GameObject* widget;
  Image* image;
};

TEST_F(UiChangesTest, HoverFollowsWhatChangesUnderAStillPointer) {
  struct Case {
    const char* what;
    std::function<void()> away, back;
    bool exits = true;  // a switched-off widget hears nothing as the pointer leaves it
  };
  GameObject* cover = nullptr;
  auto rect = [this] { return widget->GetComponent<RectTransform>(); };
  auto group = [this] {
    auto* g = panel->GetComponent<CanvasGroup>();
    return g ? g : panel->AddComponent<CanvasGroup>();
  };
  const Case cases[] = {
      {"deactivated", [&] { widget->SetActive(false); }, [&] { widget->SetActive(true); }, false},
      {"its image switched off", [&] { image->SetEnabled(false); }, [&] { image->SetEnabled(true); }},
      {"no raycast target", [&] { image->raycastTarget = false; }, [&] { image->raycastTarget = true; }},
      {"a group that lets the pointer through", [&] { group()->blocksRaycasts = false; },
       [&] { group()->blocksRaycasts = true; }},
      {"moved by its rectangle", [&] { rect()->SetAnchoredPosition({-300, 0}); },
       [&] { rect()->SetAnchoredPosition({300, 0}); }},
      {"its parent scaled to nothing", [&] { panel->transform().SetLocalScale({0, 0, 1}); },
       [&] { panel->transform().SetLocalScale({1, 1, 1}); }},
      {"its parent turned half round", [&] { panel->transform().SetLocalEulerAngles({0, 0, 180}); },
       [&] { panel->transform().SetLocalEulerAngles({0, 0, 0}); }},
      {"the canvas's reference resolution", [&] { canvas->referenceResolution = {960, 540}; },
       [&] { canvas->referenceResolution = {1920, 1080}; }},
      {"the window resized", [&] { SetWindow(960, 540); }, [&] { SetWindow(1920, 1080); }},
      {"a cover canvas brought to the top",
       [&] {
         if (!cover) cover = Cover();
         cover->GetComponent<Canvas>()->sortingOrder = 5;
       },
       [&] { cover->GetComponent<Canvas>()->sortingOrder = -1; }},
  };
  ASSERT_EQ(log, (std::vector<std::string>{"Widget:enter"}));
  for (const Case& c : cases) {
    log.clear();
    c.away();
    Frames(2);
    EXPECT_EQ(log, c.exits ? std::vector<std::string>{"Widget:exit"} : std::vector<std::string>{})
        << c.what;
    log.clear();
    c.back();
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"Widget:enter"})) << c.what << ", back";
  }
}

TEST_F(UiChangesTest, ADialogOpeningUnderAStillPointerIsEntered) {
  log.clear();
  GameObject* dialog = MakeCanvas("Dialog", 10);
  GameObject* ok = Box(dialog, "Ok", {300, 0}, {200, 200});
  ok->AddComponent<Image>();
  ok->AddComponent<Hover>()->log = &log;
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"Widget:exit", "Ok:enter"}));
  log.clear();
  dialog->SetActive(false);
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"Widget:enter"})) << "a closed dialog's widget is left without an exit, as it is switched off";
}

TEST_F(UiChangesTest, AStillPointerOverAStillInterfaceIsNotCastAgain) {
  auto& events = EventSystem::current();
  Frame();  // the first layout moved the widgets: the pointer is cast once more
  const uint64_t before = events.castCount();
  Frames(30);
  EXPECT_EQ(events.castCount(), before);
  pointer.Move(under + Vec2{1, 0});
  Frames(30);
  EXPECT_EQ(events.castCount(), before + 1);
  EXPECT_TRUE(events.IsPointerOverGameObject());
}

TEST_F(UiChangesTest, AStillCanvasIsNotLaidOutAgain) {
  auto* group = panel->AddComponent<CountingGroup>();
  Frame();
  const int settled = group->layouts;
  EXPECT_GE(settled, 1);
  Frames(10);
  EXPECT_EQ(group->layouts, settled);
  // Bodies moving outside the canvas leave it alone; a rectangle inside it does not.
  GameObject* body = Spawn("Body");
  Frame();
  const int afterSpawn = group->layouts;
  for (int i = 0; i < 5; ++i) {
    body->transform().SetLocalPosition({static_cast<float>(i), 0, 0});
    Frame();
  }
  EXPECT_EQ(group->layouts, afterSpawn);
  widget->GetComponent<RectTransform>()->SetSizeDelta({120, 120});
  Frame();
  EXPECT_EQ(group->layouts, afterSpawn + 1);
}

TEST_F(UiChangesTest, TheLayoutFollowsFieldsAndPutsBackWhatCodeMovedByHand) {
  // A widget's transform moved by hand goes back where its anchors put it at the next layout.
  widget->transform().SetLocalPosition({0, 0, 0});
  Frame();
  EXPECT_FLOAT_EQ(widget->transform().localPosition().x, 300);

  // A grid's cell size is a plain field: the next frame lays the cells out anew.
  GameObject* grid = Widget(canvasObject, "Grid", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {500, 100}, {0, 1});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 100};
  Box(grid, "A", {}, {1, 1});
  GameObject* b = Box(grid, "B", {}, {1, 1});
  Frame();
  EXPECT_NEAR(Corner(b, 3).x - 960, 100, 0.01f);
  g->cellSize = {150, 100};
  Frame();
  EXPECT_NEAR(Corner(b, 3).x - 960, 150, 0.01f);

  // A child pinned to its parent's left edge follows the parent's new size.
  GameObject* edge = Widget(panel, "Edge", {0, 0.5f}, {0, 0.5f}, {}, {10, 10});
  Frame();
  EXPECT_FLOAT_EQ(edge->transform().localPosition().x, -300);
  panel->GetComponent<RectTransform>()->SetSizeDelta({800, 600});
  Frame();
  EXPECT_FLOAT_EQ(edge->transform().localPosition().x, -400);
}

}  // namespace
}  // namespace vellaby::test
