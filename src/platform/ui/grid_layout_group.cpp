/*
 * Arranges a group's active children in equal cells by writing their anchors, sizes and positions.
 * SetLayout gathers the children, takes column and row limits from CellCounts, trims them to the
 * child count, aligns the resulting block inside the padding, and passes each cell to
 * SetChildAlongAxis once per axis. SettingsChanged compares the settings with a stored snapshot,
 * so a caller can tell when another pass is needed.
 */
#include "platform/ui/grid_layout_group.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace vellaby {

std::vector<RectTransform*> LayoutGroup::LaidOutChildren() const {
  std::vector<RectTransform*> out;
  for (GameObject* c : gameObject()->children())
    if (c->activeSelf() && !c->IsDestroying())
      if (auto* rt = c->GetComponent<RectTransform>()) out.push_back(rt);
  return out;
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  // Children are pinned to the group's top-left corner; positions run right and down from it.
  Vec2 amin = child->anchorMin(), amax = child->anchorMax();
  Vec2 sd = child->sizeDelta(), ap = child->anchoredPosition();
  Vec2 pivot = child->pivot();
  if (axis == 0) {
    amin.x = amax.x = 0;
    sd.x = size;
    ap.x = pos + size * pivot.x;
  } else {
    amin.y = amax.y = 1;
    sd.y = size;
    // The position is that of the pivot, and y grows upwards while pos runs down, hence the signs:
    // pos 10, size 100 and pivot.y 0.5 give -60.
    ap.y = -pos - size * (1.0f - pivot.y);
  }
  child->SetAnchors(amin, amax);
  child->SetSizeDelta(sd);
  child->SetAnchoredPosition(ap);
}

void GridLayoutGroup::Describe(Fields& f) {
  f("padding", padding);
  f("cellSize", cellSize);
  f("spacing", spacing);
  f("startCorner", startCorner);
  f("startAxis", startAxis);
  f("childAlignment", childAlignment);
  f("constraint", constraint);
  f("constraintCount", constraintCount);
}

bool GridLayoutGroup::SettingsChanged() {
  Settings now = Current();
  if (now == seen_) return false;
  // Asking uses the change up: a second call returns false until a setting differs again.
  seen_ = now;
  return true;
}

void GridLayoutGroup::CellCounts(int n, int& columns, int& rows) const {
  Vec2 size = gameObject()->GetComponent<RectTransform>()
                  ? gameObject()->GetComponent<RectTransform>()->size()
                  : Vec2{};
  const int count = std::max(1, constraintCount);
  if (constraint == Constraint::FixedColumnCount) {
    columns = count;
    // Rounds up so a part-filled row counts: 7 children in 3 columns take 3 rows.
    rows = std::max(1, (n + columns - 1) / columns);
  } else if (constraint == Constraint::FixedRowCount) {
    rows = count;
    columns = std::max(1, (n + rows - 1) / rows);
  } else {
    auto fit = [](float avail, float cell, float gap) {
      // A row of cells has one gap fewer than cells, so one gap is added to the space: 320 wide
      // with cells of 100 and gaps of 10 gives 330 / 110 = 3. The 0.001 keeps rounding error from
      // losing a cell that fits exactly.
      return cell + gap <= 0 ? 1
                             : std::max(1, static_cast<int>(std::floor((avail + gap + 0.001f) /
                                                                       (cell + gap))));
    };
    columns = fit(size.x - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
    rows = fit(size.y - static_cast<float>(padding.vertical()), cellSize.y, spacing.y);
  }
}

void GridLayoutGroup::SetLayout() {
  auto* self = gameObject()->GetComponent<RectTransform>();
  auto children = LaidOutChildren();
  const int n = static_cast<int>(children.size());
  // Past this point n is at least 1, which the clamps below need for their upper bound.
  if (n == 0 || !self) return;
  int cellsX = 1, cellsY = 1;
  CellCounts(n, cellsX, cellsY);

  const int cornerX = static_cast<int>(startCorner) % 2;
  const int cornerY = static_cast<int>(startCorner) / 2;
  int perMain, actualX, actualY;
  if (startAxis == Axis::Horizontal) {
    perMain = cellsX;
    actualX = std::clamp(cellsX, 1, n);
    actualY = std::clamp(cellsY, 1, (n + perMain - 1) / perMain);
  } else {
    perMain = cellsY;
    actualY = std::clamp(cellsY, 1, n);
    actualX = std::clamp(cellsX, 1, (n + perMain - 1) / perMain);
  }

  Vec2 size = self->size();
  Vec2 required{actualX * cellSize.x + (actualX - 1) * spacing.x,
                actualY * cellSize.y + (actualY - 1) * spacing.y};
  float startX = static_cast<float>(padding.left) +
                 (size.x - static_cast<float>(padding.horizontal()) - required.x) *
                     AnchorX(childAlignment);
  float startY = static_cast<float>(padding.top) +
                 (size.y - static_cast<float>(padding.vertical()) - required.y) *
                     AnchorDown(childAlignment);

  for (int i = 0; i < n; ++i) {
    int x, y;
    if (startAxis == Axis::Horizontal) {
      x = i % perMain;
      y = i / perMain;
    } else {
      x = i / perMain;
      y = i % perMain;
    }
    // Mirrors the column inside the block for a right-hand start: with 3 columns, 0, 1, 2 become
    // 2, 1, 0.
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    SetChildAlongAxis(children[i], 0, startX + (cellSize.x + spacing.x) * x, cellSize.x);
    SetChildAlongAxis(children[i], 1, startY + (cellSize.y + spacing.y) * y, cellSize.y);
  }
}

}  // namespace vellaby
