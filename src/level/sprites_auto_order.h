#pragma once
// SpritesAutoOrder: keeps sprite groups that appear later drawn above those that appeared
// before. Each time the group is enabled its renderers' sorting orders are lifted by a counter
// kept in the preference store, and the counter moves on; the counters persist across levels and
// runs and only grow.
//
// With `bodypartAnimSorting` the group is a body of several parts: it is lifted by the body-part
// counter, and the plain counter moves past the highest authored order of its parts.

#include <vector>

#include "platform/render/sprite_renderer.h"

namespace vellaby {

class SpritesAutoOrder : public Component {
  VELLABY_COMPONENT(SpritesAutoOrder)

 public:
  std::vector<Ref<SpriteRenderer>> renderers;
  bool bodypartAnimSorting = false;
  /// Kept for content; nothing reads it.
  bool frameAnimSorting = false;
  int32_t maxOrder_ = 0;

  void Describe(Fields& f) override;
  void OnEnable() override;
};

}  // namespace vellaby
