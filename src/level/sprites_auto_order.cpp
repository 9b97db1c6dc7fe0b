#include "level/sprites_auto_order.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "progress/prefs.h"

namespace vellaby {
namespace {

// The counters only grow, over every level a player ever plays, and a group enabled again is
// lifted again; the sums stop at the ends of the range instead of wrapping round.
int32_t Lift(int64_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(a + b, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

void SpritesAutoOrder::Describe(Fields& f) {
  f("renderers", renderers);
  f("bodypartAnimSorting", bodypartAnimSorting);
  f("frameAnimSorting", frameAnimSorting);
}

void SpritesAutoOrder::OnEnable() {
  if (renderers.empty()) return;
  if (bodypartAnimSorting) {
    const int a = Prefs::bodyPartSpriteOrder();
    maxOrder_ = Prefs::spriteOrder();
    for (auto& r : renderers) {
      if (!r) continue;
      maxOrder_ = std::max(maxOrder_, r->sortingOrder);
      r->sortingOrder = Lift(r->sortingOrder, a);
    }
    Prefs::SetBodyPartSpriteOrder(Lift(a, 1));
    Prefs::SetSpriteOrder(Lift(maxOrder_, 1));
    return;
  }
  const int a = Prefs::spriteOrder();
  for (auto& r : renderers)
    if (r) r->sortingOrder = Lift(r->sortingOrder, a);
  Prefs::SetSpriteOrder(Lift(a, 1));
}

}  // namespace vellaby
