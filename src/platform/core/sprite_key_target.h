#pragma once
// Where an animation clip's sprite keys land. The animator looks for components implementing
// this on the keyed object; the sprite renderer implements it (a sprite is its content path),
// so animation needs nothing of rendering and rendering nothing of animation: it sits in the
// core, below both.

#include <string>

namespace vellaby {

class SpriteKeyTarget {
 public:
  virtual ~SpriteKeyTarget() = default;
  /// Shows the sprite at `path` (a content path); called only when the keyed sprite changes.
  virtual void SetAnimatedSprite(const std::string& path) = 0;
};

}  // namespace vellaby
