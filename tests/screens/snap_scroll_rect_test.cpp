// The page scroller's arithmetic: page points, the slow and the fast release rules, clamping and
// the page label. A scroller without a scroll view is enough for these; the drags through real
// pointer events are played by the books replay.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_fixture.h"
#include "screens/scroll_view_content.h"
#include "screens/snap_scroll_rect.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

class SnapScrollTest : public HeadlessTest {
 protected:
  SnapScrollRect* Make(int pages) {
    GameObject* o = Spawn("Pages");
    auto* s = o->AddComponent<SnapScrollRect>();
    s->InitPoints(pages);
    return s;
  }
};

TEST_F(SnapScrollTest, FivePagesSitAtQuarters) {
  SnapScrollRect* s = Make(5);
  EXPECT_EQ(s->points, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
  EXPECT_FLOAT_EQ(s->stepSize, 0.25f);
  s->stepSize = 0.7f;
  s->InitPoints(1);  // a single page leaves the step as it was
  EXPECT_EQ(s->points, std::vector<float>{0});
  EXPECT_FLOAT_EQ(s->stepSize, 0.7f);
}

TEST_F(SnapScrollTest, ASlowReleaseLandsOnTheNearestPageAndTheLowerOneOnATie) {
  const std::vector<float> five{0, 0.25f, 0.5f, 0.75f, 1};
  struct Case {
    float at;
    int page;
  } cases[] = {{0.6f, 2}, {0.625f, 2}, {0.63f, 3}, {-0.2f, 0}, {1.3f, 4}};
  for (const Case& c : cases)
    EXPECT_EQ(SnapScrollRect::FindNearest_SlowSwipe(c.at, five), c.page) << c.at;
  EXPECT_EQ(SnapScrollRect::FindNearest_SlowSwipe(0.4f, {}), 0);
}

TEST_F(SnapScrollTest, AFlickMustMoveMoreThanAFifthOfAPage) {
  SnapScrollRect* s = Make(5);
  struct Case {
    int from, direction;
    float at;
    int page;
  } cases[] = {
      {1, +1, 0.28f, 1},  // within 0.05 of page 1: stays
      {1, +1, 0.32f, 2},  // past it: the next page
      {4, +1, 1.0f, 4},   // the last page flicked on: the last page again
      {4, +1, 1.1f, 4},   // beyond the end: the fallback, the last page
      {2, -1, 0.46f, 2},
      {2, -1, 0.44f, 1},
      {0, -1, -0.1f, 0},
      {7, +1, 0.5f, 4},   // a current page outside the points: the fallback of the direction
      {7, -1, 0.5f, 0},
  };
  for (const Case& c : cases) {
    s->index = c.from;
    s->direction = c.direction;
    EXPECT_EQ(s->FindNearest_FastSwipe(c.at, s->points), c.page)
        << "from " << c.from << " towards " << c.direction << " at " << c.at;
  }
}

TEST_F(SnapScrollTest, MoveToPageClampsAndReportsTheLastPage) {
  SnapScrollRect* s = Make(5);
  std::vector<std::string> events;
  s->onPageChanged.Add([&](int i) { events.push_back("page " + std::to_string(i)); });
  s->OnFinalPage.Add([&] { events.push_back("final"); });
  s->MoveToPage(7);
  EXPECT_EQ(s->index, 4);
  EXPECT_FLOAT_EQ(s->target, 1.0f);
  EXPECT_TRUE(s->lerp);
  EXPECT_EQ(events, (std::vector<std::string>{"page 4", "final"}));
  events.clear();
  s->MoveToPage(-3);
  EXPECT_EQ(events, std::vector<std::string>{"page 0"});
  // Jumping does not announce the last page and leaves the glide alone.
  events.clear();
  s->lerp = false;
  s->SetPage(9);
  EXPECT_EQ(s->index, 4);
  EXPECT_FALSE(s->lerp);
  EXPECT_EQ(events, std::vector<std::string>{"page 4"});
}

TEST_F(SnapScrollTest, ThePageLabelCountsFromOne) {
  SnapScrollRect* s = Make(5);
  GameObject* label = Spawn("Label");
  s->tabName = label->AddComponent<Text>();
  s->tabNamePrefix = "Page ";
  s->index = 2;
  s->UpdateIndicator();
  EXPECT_EQ(s->tabName->text(), "Page 3");
}

TEST_F(SnapScrollTest, AClickGoesToThePageUnderIt) {
  struct Case {
    float x;
    int page;
  } cases[] = {{0, 0}, {199, 0}, {200, 1}, {599, 2}, {-50, 0}};
  for (const Case& c : cases) EXPECT_EQ(ScrollViewContent::PageAt(c.x, 600, 3), c.page) << c.x;
}

/// A scroller of three 400-wide pages in a 400 x 400 view that has settled on the middle page:
/// whatever then moves the content or changes what the view measures, it takes the view back to
/// that page, though at rest it measures nothing.
class RestingPages : public UiTest {
 protected:
  void SetUp() override {
    GameObject* canvas = MakeCanvas();
    panel = Box(canvas, "Panel", {0, 0}, {500, 500});
    view = Box(panel, "View", {0, 0}, {400, 400});
    content = Widget(view, "Content", {0, 0}, {0, 1}, {}, {1200, 0}, {0, 0.5f});
    scroll = view->AddComponent<ScrollRect>([&](ScrollRect& s) {
      s.content = content->GetComponent<RectTransform>();
      s.vertical = false;
      s.movementType = ScrollRect::MovementType::Clamped;
    });
    pages = view->AddComponent<SnapScrollRect>();
    pages->scroll = scroll;
    pages->speed = 60;  // a tenth of the way each frame: a glide is over in a second
    pages->InitPoints(3);
    pages->indicators_.assign(3, nullptr);  // three pages to move between, none drawn
    Frame();
    pages->SetPage(1);
    Frames(30);
  }
  void ExpectOnPage(float at) {
    EXPECT_FALSE(pages->lerp);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), at, 1e-3f);
  }

  GameObject* panel = nullptr;
  GameObject* view = nullptr;
  GameObject* content = nullptr;
  ScrollRect* scroll = nullptr;
  SnapScrollRect* pages = nullptr;
};

TEST_F(RestingPages, TheViewReturnsToItsPageWhateverMovesTheContent) {
  ExpectOnPage(0.5f);
  auto* rect = content->GetComponent<RectTransform>();
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"content pushed aside", [&] { rect->SetAnchoredPosition(rect->anchoredPosition() + Vec2{-170, 0}); }},
      {"content moved by hand", [&] { content->transform().SetLocalPosition({15, 0, 0}); }},
      {"a page wider", [&] { rect->SetSizeDelta({1600, 0}); }},
      {"view narrower", [&] { view->GetComponent<RectTransform>()->SetSizeDelta({300, 400}); }},
      {"window resized", [&] { SetWindow(1280, 1024); }},
  };
  for (const auto& c : changes) {
    c.change();
    Frames(90);
    SCOPED_TRACE(c.name);
    ExpectOnPage(0.5f);
  }
  // A page chosen at rest is glided to and rested on as well.
  pages->MoveToPage(2);
  Frames(90);
  ExpectOnPage(1.0f);
}

}  // namespace
}  // namespace vellaby::test
