#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/ui_fixture.h"

namespace vellaby::test {
namespace {

struct WindowCase {
  int w, h;
  PixelRect viewport;  // the letterboxed game area
};

class LayoutAtWindowSize : public UiTest, public ::testing::WithParamInterface<WindowCase> {};

// A stretched panel with margins and a box pinned to its top-right corner by its own top-right
// pivot: both must land in the same place of the game area whatever the window's size.
TEST_P(LayoutAtWindowSize, AnchorsAndPivotFollowTheGameArea) {
  const WindowCase wc = GetParam();
  SetWindow(wc.w, wc.h);
  GameObject* canvas = MakeCanvas();
  GameObject* panel = Widget(canvas, "Panel", {0, 0}, {1, 1}, {0, 0}, {-200, -100});
  GameObject* box = Widget(panel, "Box", {1, 1}, {1, 1}, {-20, -30}, {200, 100}, {1, 1});
  Frame();

  EXPECT_EQ(Screen::viewport(), wc.viewport);
  const float s = wc.viewport.h / 1080.0f;  // pixels per canvas unit
  auto px = [&](float cx, float cy) {
    return Vec2{wc.viewport.x + cx * s, wc.viewport.y + cy * s};
  };
  // The panel: 100 units in from the sides, 50 from the top and bottom.
  Vec2 p0 = Corner(panel, 0), p2 = Corner(panel, 2);
  EXPECT_NEAR(p0.x, px(100, 50).x, 0.01f);
  EXPECT_NEAR(p0.y, px(100, 50).y, 0.01f);
  EXPECT_NEAR(p2.x, px(1820, 1030).x, 0.01f);
  EXPECT_NEAR(p2.y, px(1820, 1030).y, 0.01f);
  // The box: its top-right corner 20 left of and 30 below the panel's top-right corner.
  Vec2 b2 = Corner(box, 2), b0 = Corner(box, 0);
  EXPECT_NEAR(b2.x, px(1800, 1000).x, 0.01f);
  EXPECT_NEAR(b2.y, px(1800, 1000).y, 0.01f);
  EXPECT_NEAR(b0.x, px(1600, 900).x, 0.01f);
  EXPECT_NEAR(b0.y, px(1600, 900).y, 0.01f);
  // Local sizes stay in canvas units.
  EXPECT_FLOAT_EQ(panel->GetComponent<RectTransform>()->size().x, 1720);
  EXPECT_FLOAT_EQ(panel->GetComponent<RectTransform>()->size().y, 980);
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutAtWindowSize,
                         ::testing::Values(WindowCase{1920, 1080, {0, 0, 1920, 1080}},
                                           WindowCase{1280, 720, {0, 0, 1280, 720}},
                                           // wider than 16:9: bars left and right
                                           WindowCase{2560, 1080, {320, 0, 1920, 1080}},
                                           // taller: bars at the top and bottom
                                           WindowCase{1280, 1024, {0, 152, 1280, 720}}));

TEST_F(UiTest, ResizingTheWindowMovesWidgetsOnTheNextLayout) {
  GameObject* canvas = MakeCanvas();
  GameObject* box = Widget(canvas, "Box", {0, 0}, {0, 0}, {10, 10}, {100, 100}, {0, 0});
  Frame();
  EXPECT_NEAR(Corner(box, 0).x, 10, 0.01f);
  SetWindow(960, 540);
  Frame();
  EXPECT_NEAR(Corner(box, 0).x, 5, 0.01f);
  EXPECT_NEAR(Corner(box, 2).y, 55, 0.01f);
}

TEST_F(UiTest, CameraMapsThePointerThroughTheLetterbox) {
  SetWindow(2560, 1080);  // 320-pixel bars left and right
  GameObject* cam = Spawn("Camera");
  cam->AddComponent<Camera>()->orthographicSize = 5.4f;
  cam->transform().SetLocalPosition({1, 2, -10});
  Camera* c = cam->GetComponent<Camera>();
  Vec3 bottomLeft = c->ScreenToWorldPoint({320, 0});
  EXPECT_NEAR(bottomLeft.x, 1 - 9.6f, 1e-4f);
  EXPECT_NEAR(bottomLeft.y, 2 - 5.4f, 1e-4f);
  Vec2 centre = c->WorldToScreenPoint({1, 2, 0});
  EXPECT_NEAR(centre.x, 1280, 1e-3f);
  EXPECT_NEAR(centre.y, 540, 1e-3f);
}

// --- grid ---

struct GridCase {
  GridLayoutGroup::Corner corner;
  GridLayoutGroup::Axis axis;
  std::vector<std::pair<int, int>> cells;  // (column, row) of children 0..4, row 0 at the top
};

class GridOrder : public UiTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridOrder, ChildrenFillFromTheStartCornerAlongTheStartAxis) {
  const GridCase gc = GetParam();
  GameObject* canvas = MakeCanvas();
  // 3 columns x 2 rows of 100-unit cells with 10 between, the grid's top-left at canvas (0, 0).
  GameObject* grid = Widget(canvas, "Grid", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {320, 210}, {0, 1});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 100};
  g->spacing = {10, 10};
  g->startCorner = gc.corner;
  g->startAxis = gc.axis;
  if (gc.axis == GridLayoutGroup::Axis::Horizontal) {
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 3;
  } else {
    g->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    g->constraintCount = 2;
  }
  std::vector<GameObject*> kids;
  for (int i = 0; i < 5; ++i) kids.push_back(Box(grid, "Cell" + std::to_string(i), {}, {10, 10}));
  Frame();
  for (int i = 0; i < 5; ++i) {
    // Corner 3 is the top-left in pixels; canvas (0, 0) is pixel (960, 540).
    Vec2 tl = Corner(kids[static_cast<size_t>(i)], 3);
    int col = static_cast<int>(std::lround((tl.x - 960) / 110));
    int row = static_cast<int>(std::lround((540 - tl.y) / 110));
    EXPECT_EQ(std::make_pair(col, row), gc.cells[static_cast<size_t>(i)]) << "child " << i;
    EXPECT_FLOAT_EQ(kids[static_cast<size_t>(i)]->GetComponent<RectTransform>()->size().x, 100);
  }
}

using C = GridLayoutGroup::Corner;
using A = GridLayoutGroup::Axis;
INSTANTIATE_TEST_SUITE_P(
    Corners, GridOrder,
    ::testing::Values(GridCase{C::UpperLeft, A::Horizontal, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
                      GridCase{C::UpperRight, A::Horizontal, {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}}},
                      GridCase{C::LowerLeft, A::Horizontal, {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}}},
                      GridCase{C::LowerRight, A::Horizontal, {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}}},
                      GridCase{C::UpperLeft, A::Vertical, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}}));

TEST_F(UiTest, GridCentresItsCellsWithChildAlignmentAndSkipsInactiveChildren) {
  GameObject* canvas = MakeCanvas();
  GameObject* grid = Widget(canvas, "Grid", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {500, 100}, {0, 1});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 100};
  g->childAlignment = TextAnchor::UpperCenter;
  g->padding.left = 20;
  GameObject* a = Box(grid, "A", {}, {1, 1});
  Box(grid, "Hidden", {}, {1, 1})->SetActive(false);
  GameObject* b = Box(grid, "B", {}, {1, 1});
  Frame();
  // Two cells (200 wide) centred in the 480 left after the padding: they start at 20 + 140.
  EXPECT_NEAR(Corner(a, 3).x - 960, 160, 0.01f);
  EXPECT_NEAR(Corner(b, 3).x - 960, 260, 0.01f);
}

}  // namespace
}  // namespace vellaby::test
