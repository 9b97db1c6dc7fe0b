#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/mask.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_fixture.h"

namespace vellaby::test {
namespace {

/// Writes down every pointer event it gets, with its object's name.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
  VELLABY_COMPONENT(Recorder)
 public:
  // Not owned: the test's vector must outlive the frames that raise events. While it is null,
  // events go unrecorded.
  std::vector<std::string>* log = nullptr;
  bool drags = true;  // without it the drag events are ignored
  void Note(const char* what) { if (log) log->push_back(name() + ":" + what); }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
  void OnBeginDrag(PointerEventData&) override { Note("begin"); }
  void OnDrag(PointerEventData&) override { Note("drag"); }
  void OnEndDrag(PointerEventData&) override { Note("end"); }
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
};

/// A press-and-click target without drag handling, so a drag over it goes to its parent.
class ClickOnly : public Component, public IPointerDownHandler, public IPointerUpHandler,
                  public IPointerClickHandler {
  VELLABY_COMPONENT(ClickOnly)
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerDown(PointerEventData&) override { log->push_back(name() + ":down"); }
  void OnPointerUp(PointerEventData&) override { log->push_back(name() + ":up"); }
  void OnPointerClick(PointerEventData&) override { log->push_back(name() + ":click"); }
};

// Gives the object a graphic for the pointer to hit and returns the same object, so the call can
// wrap Box or Widget and go on into AddComponent.
GameObject* WithImage(GameObject* o) {
  o->AddComponent<Image>();
  return o;
}

TEST_F(UiTest, TheTopmostWidgetTakesTheClick) {
  GameObject* canvas = MakeCanvas();
  int bottom = 0, top = 0;
  GameObject* b = WithImage(Box(canvas, "Bottom", {0, 0}, {200, 200}));
  b->AddComponent<Button>()->onClick.AddListener([&] { ++bottom; });
  GameObject* t = WithImage(Box(canvas, "Top", {50, 0}, {200, 200}));  // later sibling: on top
  auto* topButton = t->AddComponent<Button>();
  topButton->onClick.AddListener([&] { ++top; });
  Frame();

  // Bottom spans x 860 to 1060 and Top 910 to 1110, so 980 lies in both and 880 in Bottom alone.
  Click({960 + 20, 540});  // where both overlap
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 0);
  Click({960 - 80, 540});  // only the bottom one
  EXPECT_EQ(bottom, 1);

  // A graphic that takes no pointer lets it through; a disabled button swallows the click.
  t->GetComponent<Image>()->raycastTarget = false;
  Click({960 + 20, 540});
  EXPECT_EQ(bottom, 2);
  t->GetComponent<Image>()->raycastTarget = true;
  topButton->SetInteractable(false);
  Click({960 + 20, 540});
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 2);
}

TEST_F(UiTest, AHigherCanvasWinsWhateverItsPlaceInTheScene) {
  // High is made first, so creation order alone would put Low on top; the order value 5 against 0
  // has to decide.
  GameObject* high = MakeCanvas("High", 5);
  GameObject* low = MakeCanvas("Low", 0);
  int hits = 0, misses = 0;
  WithImage(Box(high, "H", {}, {100, 100}))->AddComponent<Button>()->onClick.AddListener([&] { ++hits; });
  WithImage(Box(low, "L", {}, {100, 100}))->AddComponent<Button>()->onClick.AddListener([&] { ++misses; });
  Frame();
  Click({960, 540});
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(misses, 0);
  // A canvas group that blocks no raycasts hides its widgets from the pointer.
  high->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Click({960, 540});
  EXPECT_EQ(misses, 1);
}

TEST_F(UiTest, OfEqualCanvasesTheOneDrawnOnTopTakesTheClick) {
  // A dialog brought back after hiding is enabled again last, so it draws over its sibling.
  GameObject* first = MakeCanvas("First", 0);
  GameObject* second = MakeCanvas("Second", 0);
  int firstHits = 0, secondHits = 0;
  WithImage(Box(first, "F", {}, {100, 100}))->AddComponent<Button>()->onClick.AddListener([&] { ++firstHits; });
  WithImage(Box(second, "S", {}, {100, 100}))->AddComponent<Button>()->onClick.AddListener([&] { ++secondHits; });
  Frame();
  Click({960, 540});
  EXPECT_EQ(secondHits, 1) << "made later, drawn later";
  // Switching it off and on makes it the last one enabled, so it is now drawn after Second and hit
  // before it.
  first->SetActive(false);
  first->SetActive(true);
  Frame();
  Click({960, 540});
  EXPECT_EQ(firstHits, 1) << "enabled again, drawn on top, hit first";
  EXPECT_EQ(secondHits, 1);
}

TEST_F(UiTest, MaskedPartsOfAWidgetCannotBeHit) {
  GameObject* canvas = MakeCanvas();
  GameObject* view = Box(canvas, "View", {}, {100, 100});
  view->AddComponent<Mask>();
  GameObject* inner = WithImage(Box(view, "Inner", {}, {400, 100}));
  Frame();
  // View shows x 910 to 1010 of Inner's 760 to 1160: 990 is inside both, while 1110 is on Inner
  // but cut off by the mask.
  EXPECT_EQ(EventSystem::current().Raycast({960 + 30, 540}), inner);
  EXPECT_EQ(EventSystem::current().Raycast({960 + 150, 540}), nullptr);
}

TEST_F(UiTest, PointerInTheLetterboxBarIsOverNoWidget) {
  // Of 2560 pixels the 16:9 game area takes 1920, leaving x 320 to 2240. So 330 is just inside it
  // and 300 is in the left bar.
  SetWindow(2560, 1080);  // bars 320 wide
  GameObject* canvas = MakeCanvas();
  // A full-canvas backdrop: it covers the game area and nothing of the bars.
  WithImage(Widget(canvas, "Backdrop", {0, 0}, {1, 1}, {}, {}));
  Frame();
  pointer.Move({1280, 540});
  Frame();
  EXPECT_TRUE(EventSystem::current().IsPointerOverGameObject());
  pointer.Move({330, 10});
  Frame();
  EXPECT_TRUE(EventSystem::current().IsPointerOverGameObject());
  pointer.Move({300, 540});
  Frame();
  EXPECT_FALSE(EventSystem::current().IsPointerOverGameObject());
}

TEST_F(UiTest, ADragOverAButtonReachesTheDragTargetInOrderAndCancelsTheClick) {
  std::vector<std::string> log;
  GameObject* canvas = MakeCanvas();
  GameObject* list = WithImage(Box(canvas, "List", {}, {600, 600}));
  list->AddComponent<Recorder>()->log = &log;
  GameObject* item = WithImage(Box(list, "Item", {}, {200, 100}));
  item->AddComponent<ClickOnly>()->log = &log;
  Frame();

  pointer.Down({960, 540});
  Frame();
  pointer.Move({960, 545});  // under the drag threshold: still a press
  Frame();
  pointer.Move({960, 580});
  Frame();
  pointer.Move({960, 620});
  Frame();
  pointer.Up({960, 620});
  Frame();

  // Item takes the press and List, its parent, the drag. Item gets its up as soon as List begins
  // to drag, not at the release, so no click follows. Item has no enter handler, yet List still
  // gets enter, and the 5-pixel move leaves no entry.
  std::vector<std::string> want = {"List:enter", "Item:down", "List:begin", "Item:up",
                                   "List:drag", "List:drag", "List:end"};
  EXPECT_EQ(log, want);

  // A press released where it went down, without moving, is a click.
  log.clear();
  // No second List:enter: the pointer was let go at y 620, outside Item but still within List's
  // 240 to 840.
  Click({960, 540});
  want = {"Item:down", "Item:up", "Item:click"};
  EXPECT_EQ(log, want);
}

TEST_F(UiTest, EnterAndExitFollowThePointerAcrossNestedWidgets) {
  std::vector<std::string> log;
  GameObject* canvas = MakeCanvas();
  GameObject* outer = WithImage(Box(canvas, "Outer", {}, {400, 400}));
  outer->AddComponent<Recorder>()->log = &log;
  GameObject* inner = WithImage(Box(outer, "Inner", {}, {100, 100}));
  inner->AddComponent<Recorder>()->log = &log;
  Frame();
  // x 1110 is on Outer alone, 960 on both, and (100, 100) on neither. Going into Inner does not
  // leave Outer, as Inner is its child, so Outer gets one enter and one exit for the whole trip.
  for (Vec2 p : {Vec2{960 + 150, 540}, Vec2{960, 540}, Vec2{960 + 150, 540}, Vec2{100, 100}}) {
    pointer.Move(p);
    Frame();
  }
  std::vector<std::string> want = {"Outer:enter", "Inner:enter", "Inner:exit", "Outer:exit"};
  EXPECT_EQ(log, want);
}

// --- slider ---

struct SliderRig {
  Slider* slider;
  RectTransform* fill;
  RectTransform* handle;
};

// Builds a 400 by 40 slider centred on the canvas, with a fill and a handle in areas stretched
// over it. The widget builder comes in as a member pointer so that this free function can call it
// on the running test.
SliderRig MakeSlider(UiTest& t, GameObject* canvas, GameObject* (UiTest::*widget)(GameObject*, const std::string&, Vec2, Vec2, Vec2, Vec2, Vec2)) {
  // The pivot is written out on each call, since default arguments do not apply through a member
  // pointer.
  GameObject* s = (t.*widget)(canvas, "Slider", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40}, {0.5f, 0.5f});
  s->AddComponent<Image>();
  GameObject* fillArea = (t.*widget)(s, "Fill Area", {0, 0}, {1, 1}, {}, {}, {0.5f, 0.5f});
  GameObject* fill = (t.*widget)(fillArea, "Fill", {0, 0}, {1, 1}, {}, {}, {0.5f, 0.5f});
  GameObject* handleArea = (t.*widget)(s, "Handle Area", {0, 0}, {1, 1}, {}, {}, {0.5f, 0.5f});
  GameObject* handle = (t.*widget)(handleArea, "Handle", {0, 0}, {0, 1}, {}, {20, 0}, {0.5f, 0.5f});
  auto* slider = s->AddComponent<Slider>();
  slider->fillRect = fill->GetComponent<RectTransform>();
  slider->handleRect = handle->GetComponent<RectTransform>();
  return {slider, fill->GetComponent<RectTransform>(), handle->GetComponent<RectTransform>()};
}

// The using-declaration lets tests write &SliderTest::Widget. The pointer still has the type of a
// UiTest member, as MakeSlider expects.
class SliderTest : public UiTest {
 public:
  using UiTest::Widget;
};

TEST_F(SliderTest, ValueIsClampedAndRounded) {
  GameObject* canvas = MakeCanvas();
  SliderRig rig = MakeSlider(*this, canvas, &SliderTest::Widget);

  rig.slider->SetValue(7);
  EXPECT_FLOAT_EQ(rig.slider->value(), 1);
  rig.slider->SetValue(-1);
  EXPECT_FLOAT_EQ(rig.slider->value(), 0);
  rig.slider->SetValue(0.25f);
  EXPECT_FLOAT_EQ(rig.slider->value(), 0.25f);
  // No frame has run, so SetValue itself has to move the anchors: the fill ends at a quarter of
  // the track and the handle sits there.
  EXPECT_FLOAT_EQ(rig.fill->anchorMax().x, 0.25f);
  EXPECT_FLOAT_EQ(rig.handle->anchorMin().x, 0.25f);

  rig.slider->maxValue = 10;
  rig.slider->wholeNumbers = true;
  rig.slider->SetValue(3.6f);
  EXPECT_FLOAT_EQ(rig.slider->value(), 4);
  EXPECT_FLOAT_EQ(rig.slider->normalizedValue(), 0.4f);
}

TEST_F(SliderTest, PressingAndDraggingSetTheValueUnderThePointer) {
  GameObject* canvas = MakeCanvas();
  SliderRig rig = MakeSlider(*this, canvas, &SliderTest::Widget);
  Frame();
  // The track runs from x 760 to 1160 in pixels.
  pointer.Down({760 + 300, 540});
  Frame();
  EXPECT_NEAR(rig.slider->value(), 0.75f, 1e-4f);
  pointer.Move({760 + 100, 545});
  Frame();
  EXPECT_NEAR(rig.slider->value(), 0.25f, 1e-4f);
  pointer.Move({2000, 545});  // past the end: held at 1
  Frame();
  EXPECT_FLOAT_EQ(rig.slider->value(), 1);
  pointer.Up({2000, 545});
  Frame();

  // Values now count from the right: 100 pixels from the left is 1 - 100/400 = 0.75, and the fill
  // covers the track from 0.25 to its right end.
  rig.slider->direction = Slider::Direction::RightToLeft;
  Click({760 + 100, 540});
  EXPECT_NEAR(rig.slider->value(), 0.75f, 1e-4f);
  EXPECT_NEAR(rig.fill->anchorMin().x, 0.25f, 1e-4f);
}

// --- drop-down ---

class DropdownTest : public UiTest {
 protected:
  void SetUp() override {
    GameObject* canvas = MakeCanvas();
    GameObject* d = WithImage(Box(canvas, "Language", {0, 200}, {400, 60}));
    GameObject* caption = Widget(d, "Caption", {0, 0}, {1, 1}, {}, {});
    GameObject* tpl = WithImage(Widget(d, "Template", {0, 0}, {1, 0}, {}, {0, 200}, {0.5f, 1}));
    GameObject* item = WithImage(Widget(tpl, "Item", {0, 1}, {1, 1}, {}, {0, 50}, {0.5f, 1}));
    GameObject* label = Widget(item, "Label", {0, 0}, {1, 1}, {}, {});
    label->AddComponent<Text>();
    tpl->SetActive(false);
    caption->AddComponent<Text>();
    dd = d->AddComponent<Dropdown>();
    dd->template_ = tpl->GetComponent<RectTransform>();
    dd->itemTemplate = item->GetComponent<RectTransform>();
    dd->itemText = label->GetComponent<Text>();
    dd->captionText = caption->GetComponent<Text>();
    dd->AddOptions({"English", "Français", "Deutsch"});
    // Added after the options, so anything AddOptions raises stays out of changes.
    dd->onValueChanged.AddListener([this](int v) { changes.push_back(v); });
    Frame();
  }
  Dropdown* dd = nullptr;
  std::vector<int> changes;
};

TEST_F(DropdownTest, ValueIsClampedIntoTheOptionsAndShownInTheCaption) {
  EXPECT_EQ(dd->captionText->text(), "English");
  // Indices run from 0 to 2, so 9 becomes 2 and -3 becomes 0. The caption follows at once, with no
  // frame between.
  dd->SetValue(9);
  EXPECT_EQ(dd->value(), 2) << "clamped to the last";
  EXPECT_EQ(dd->captionText->text(), "Deutsch");
  dd->SetValue(-3);
  EXPECT_EQ(dd->captionText->text(), "English");
  dd->SetValue(1);
  EXPECT_EQ(dd->captionText->text(), "Français");
}

TEST_F(DropdownTest, PressingOpensTheListAndPickingAnItemSetsTheValue) {
  Click({960, 540 + 200});
  ASSERT_TRUE(dd->IsExpanded());
  // Three items, 50 high under 8 of padding, top-down below the drop-down's bottom edge (510).
  GameObject* third = nullptr;
  // Items are named by index from 0, so the third starts with "Item 2". The prefix test is enough
  // for three options; with more than twenty it would match "Item 20" as well.
  for (GameObject* c : dd->list()->children())
    if (c->activeSelf() && c->name.rfind("Item 2", 0) == 0) third = c;
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetComponentInChildren<Text>()->text(), "Deutsch");
  Vec2 q[4];
  third->GetComponent<RectTransform>()->ScreenCorners(q);
  // Corners 0 and 2 are opposite, so their mean is the item's centre, wherever the list was laid
  // out.
  Click((q[0] + q[2]) * 0.5f);
  EXPECT_FALSE(dd->IsExpanded());
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(changes, (std::vector<int>{2}));
  EXPECT_EQ(dd->captionText->text(), "Deutsch");

  // Open again and press beside the list: it closes and the value stays.
  Click({960, 540 + 200});
  ASSERT_TRUE(dd->IsExpanded());
  Click({100, 100});
  EXPECT_FALSE(dd->IsExpanded());
  EXPECT_EQ(dd->value(), 2);
  Frame();  // the closed list is gone at the end of its frame
  EXPECT_EQ(engine.world().Find("Dropdown List"), nullptr);
}

TEST_F(DropdownTest, ALongListKeepsToTheScreenAndScrollsUnderADragAndTheKeys) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("Language " + std::to_string(i));
  dd->ClearOptions();
  dd->AddOptions(names);
  dd->itemTemplate->gameObject()->AddComponent<Button>();  // rows the keys can reach, as content has
  Click({960, 540 + 200});
  ASSERT_TRUE(dd->IsExpanded());
  // Below the drop-down's bottom edge (710 from the screen's bottom) there is room for thirteen
  // rows of 50 and the padding.
  const int rows = dd->rowsShown();
  EXPECT_EQ(rows, 13);
  EXPECT_EQ(dd->firstShown(), 0);
  Vec2 q[4];
  dd->list()->GetComponent<RectTransform>()->ScreenCorners(q);
  EXPECT_GE(std::min({q[0].y, q[1].y, q[2].y, q[3].y}), 0.0f) << "the list runs off the screen";
  auto row = [&](int option) -> GameObject* {
    for (GameObject* c : dd->list()->children())
      if (c->activeSelf() && c->name.rfind("Item " + std::to_string(option) + ":", 0) == 0) return c;
    return nullptr;
  };
  auto centre = [](GameObject* o) {
    Vec2 c[4];
    o->GetComponent<RectTransform>()->ScreenCorners(c);
    return (c[0] + c[2]) * 0.5f;
  };

  // A drag up by two and a half rows brings two later options in; it picks nothing.
  ASSERT_NE(row(4), nullptr);
  const Vec2 from = centre(row(4));
  pointer.Down(from);
  Frame();
  for (float dy = 25; dy <= 125; dy += 25) {
    pointer.Move(from + Vec2{0, dy});
    Frame();
  }
  pointer.Up(from + Vec2{0, 125});
  Frame();
  ASSERT_TRUE(dd->IsExpanded());
  EXPECT_EQ(dd->firstShown(), 2);
  EXPECT_TRUE(changes.empty());

  // Down to the last row shown, then once more: the window moves a row, the focus stays on the
  // last row, which now shows the next option; Return picks it.
  for (int i = 0; i < rows; ++i) {
    pointer.Key(KeyCode::DownArrow);
    Frame();
  }
  EXPECT_EQ(dd->firstShown(), 2);
  pointer.Key(KeyCode::DownArrow);
  Frame();
  EXPECT_EQ(dd->firstShown(), 3);
  ASSERT_NE(EventSystem::current().selectedObject(), nullptr);
  EXPECT_EQ(EventSystem::current().selectedObject(), row(2 + rows));
  // Up from the top row shown moves it back the other way.
  for (int i = 0; i < rows; ++i) {
    pointer.Key(KeyCode::UpArrow);
    Frame();
  }
  EXPECT_EQ(dd->firstShown(), 2);
  EXPECT_EQ(EventSystem::current().selectedObject(), row(2));
  for (int i = 0; i < 2; ++i) {
    pointer.Key(KeyCode::DownArrow);
    Frame();
  }
  pointer.Key(KeyCode::Return);
  Frame();
  EXPECT_FALSE(dd->IsExpanded());
  EXPECT_EQ(dd->value(), 4);
  EXPECT_EQ(changes, (std::vector<int>{4}));
}

TEST_F(DropdownTest, OpenedFromTheKeysTheListShowsAndFocusesTheChosenOption) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("Language " + std::to_string(i));
  dd->ClearOptions();
  dd->AddOptions(names);
  dd->itemTemplate->gameObject()->AddComponent<Button>();
  dd->SetValue(20);
  EventSystem::current().SetSelected(dd);
  pointer.Key(KeyCode::Return);
  Frame();
  ASSERT_TRUE(dd->IsExpanded());
  // The chosen option in the middle of the window, with the focus on its row.
  EXPECT_EQ(dd->firstShown(), 20 - dd->rowsShown() / 2);
  GameObject* focused = EventSystem::current().selectedObject();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->name, "Item 20: Language 20");
  pointer.Key(KeyCode::DownArrow);
  Frame();
  pointer.Key(KeyCode::Return);
  Frame();
  EXPECT_EQ(dd->value(), 21);
}

// --- scroll view ---

TEST_F(UiTest, ScrollViewDragsItsContentAndSpringsBackPastTheEnd) {
  GameObject* canvas = MakeCanvas();
  GameObject* view = WithImage(Box(canvas, "View", {}, {300, 300}));
  view->AddComponent<Mask>();
  // Hung from the view's top edge by its own top, 900 high in a view of 300. So 600 is hidden, and
  // anchored y runs from 0 at the top to 600 at the bottom.
  GameObject* content = Widget(view, "Content", {0, 1}, {1, 1}, {}, {0, 900}, {0.5f, 1});
  auto* sr = view->AddComponent<ScrollRect>();
  sr->content = content->GetComponent<RectTransform>();
  sr->horizontal = false;
  Frame();
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 1, 1e-4f);  // at the top

  // Drag up by 300: a third of the way is 600 hidden, so the position halves.
  pointer.Down({960, 500});
  Frame();
  // Small steps over 15 frames give the drag a speed to glide with on release. The pointer leaves
  // the view at y 690 and the drag goes on.
  for (int y = 520; y <= 800; y += 20) {
    pointer.Move({960, static_cast<float>(y)});
    Frame();
  }
  // The content stays under the finger from where it pressed.
  EXPECT_NEAR(content->GetComponent<RectTransform>()->anchoredPosition().y, 300, 1e-3f);
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 0.5f, 1e-3f);
  // Let go, it glides on with the drag's speed, slowing down.
  pointer.Up({960, 800});
  Frame();
  float glide = content->GetComponent<RectTransform>()->anchoredPosition().y;
  EXPECT_GT(glide, 300);
  RunFor(1);
  EXPECT_GT(content->GetComponent<RectTransform>()->anchoredPosition().y, glide);
  EXPECT_LE(content->GetComponent<RectTransform>()->anchoredPosition().y, 600.5f);

  // Pulled past the top, it gives less than the pull and comes back once let go.
  sr->SetVerticalNormalizedPosition(1);
  pointer.Down({960, 680});
  Frame();
  pointer.Move({960, 480});
  Frame();
  float pulled = content->GetComponent<RectTransform>()->anchoredPosition().y;
  EXPECT_LT(pulled, 0);
  // The pull is 200 downwards, so a plain drag would give -200; resistance keeps the content
  // between that and 0.
  EXPECT_GT(pulled, -200);
  pointer.Up({960, 480});
  Frame();
  RunFor(2);
  EXPECT_NEAR(content->GetComponent<RectTransform>()->anchoredPosition().y, 0, 0.5f);
}

}  // namespace
}  // namespace vellaby::test
