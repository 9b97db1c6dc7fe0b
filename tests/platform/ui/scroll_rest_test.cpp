// A scroll view at rest does no work of its own, yet whatever changes around it is laid out and
// scrolled as if the view had been built that way: each case changes a view that has settled and
// compares it, a few frames on, with one made with the change from the start.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_fixture.h"

namespace vellaby::test {
namespace {

struct View {
  GameObject* panel;
  GameObject* view;
  GameObject* content;
  GameObject* item;
  ScrollRect* scroll;
};

class ScrollAtRest;

struct RestChange {
  const char* name;
  std::function<void(ScrollAtRest&, View&)> change;
};

class ScrollAtRest : public UiTest, public ::testing::WithParamInterface<RestChange> {
 public:
  GameObject* Add(const std::string& name, GameObject* parent) { return Spawn(name, parent); }
  void Resize(int w, int h) { SetWindow(w, h); }

 protected:
  /// A vertical, clamped view of 400 x 400 over 1200 of content, scrolled half way down.
  View Make(const std::string& name) {
    View v;
    GameObject* canvas = MakeCanvas(name);
    v.panel = Box(canvas, "Panel", {-200, 0}, {500, 500});
    v.view = Box(v.panel, "View", {0, 0}, {400, 400});
    v.content = Widget(v.view, "Content", {0, 1}, {1, 1}, {}, {0, 1200}, {0.5f, 1});
    v.item = Widget(v.content, "Item", {0, 1}, {1, 1}, {0, -500}, {0, 100}, {0.5f, 1});
    v.scroll = v.view->AddComponent<ScrollRect>([&](ScrollRect& s) {
      s.content = v.content->GetComponent<RectTransform>();
      s.horizontal = false;
      s.movementType = ScrollRect::MovementType::Clamped;
    });
    Frame();
    v.scroll->SetVerticalNormalizedPosition(0.5f);
    return v;
  }
};

std::string CaseName(const ::testing::TestParamInfo<RestChange>& c) { return c.param.name; }

TEST_P(ScrollAtRest, AChangeUnderARestingViewLaysOutAsIfBuiltThatWay) {
  View settled = Make("Settled");
  Frames(10);  // at rest: nothing glides, nothing is pulled back
  GetParam().change(*this, settled);
  View fresh = Make("Fresh");
  GetParam().change(*this, fresh);
  Frames(30);
  EXPECT_NEAR(settled.scroll->verticalNormalizedPosition(), fresh.scroll->verticalNormalizedPosition(), 1e-4f);
  for (auto pick : {&View::view, &View::content, &View::item})
    for (int corner = 0; corner < 4; ++corner) {
      const Vec2 a = Corner(settled.*pick, corner), b = Corner(fresh.*pick, corner);
      EXPECT_NEAR(a.x, b.x, 1e-2f) << (settled.*pick)->name << " corner " << corner;
      EXPECT_NEAR(a.y, b.y, 1e-2f) << (settled.*pick)->name << " corner " << corner;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ScrollAtRest,
    ::testing::Values(
        RestChange{"nothing", [](ScrollAtRest&, View&) {}},
        RestChange{"parent_moved",
                   [](ScrollAtRest&, View& v) {
                     v.panel->GetComponent<RectTransform>()->SetAnchoredPosition({150, -60});
                   }},
        RestChange{"parent_moved_by_hand",
                   [](ScrollAtRest&, View& v) { v.panel->transform().SetLocalEulerAngles({0, 0, 30}); }},
        RestChange{"view_grew",
                   [](ScrollAtRest&, View& v) { v.view->GetComponent<RectTransform>()->SetSizeDelta({400, 800}); }},
        RestChange{"content_shrank",
                   [](ScrollAtRest&, View& v) { v.content->GetComponent<RectTransform>()->SetSizeDelta({0, 600}); }},
        RestChange{"child_added",
                   [](ScrollAtRest& fixture, View& v) {
                     auto* rt = fixture.Add("Added", v.content)->AddComponent<RectTransform>();
                     rt->SetAnchors({0, 1}, {1, 1});
                     rt->SetSizeDelta({-20, 50});
                     rt->SetAnchoredPosition({0, -900});
                     v.item = rt->gameObject();
                   }},
        RestChange{"window_resized", [](ScrollAtRest& fixture, View&) { fixture.Resize(1280, 1024); }}),
    CaseName);

}  // namespace
}  // namespace vellaby::test
