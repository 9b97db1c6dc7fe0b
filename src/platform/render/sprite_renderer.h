#pragma once
// Draws a sprite in the world at its object's transform: tinted, ordered by sorting order, mirrored
// by a negative scale, with a per-renderer material whose float "_FlashAmount" (0 to 1) blends
// the sprite towards white.

#include "platform/core/sprite_key_target.h"
#include <map>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/sprite.h"

namespace vellaby {

/// Named float parameters of one renderer's drawing.
class Material {
 public:
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  /// 0 when never set.
  float GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
  }
  bool HasProperty(const std::string& name) const { return floats_.count(name) != 0; }

 private:
  std::map<std::string, float, std::less<>> floats_;
};

inline constexpr const char* kFlashAmount = "_FlashAmount";

class SpriteRenderer : public Component, public SpriteKeyTarget {
  VELLABY_COMPONENT(SpriteRenderer)
 public:
  /// Animation clips key the sprite by content path.
  void SetAnimatedSprite(const std::string& path) override { sprite = Sprite::Load(path); }
  Sprite sprite;
  Color color = Color::White();
  int sortingOrder = 0;
  bool flipX = false;
  bool flipY = false;

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  /// This renderer's own material (changing it changes no other renderer).
  Material& material() { return material_; }
  const Material& material() const { return material_; }
  /// World-space bounds of the drawn sprite: centre and size.
  Vec2 boundsCenter() const;
  Vec2 boundsSize() const;
  /// The quad's corners in world units (bl, br, tr, tl, before flips).
  void WorldQuad(Vec2 out[4]) const;
  /// Order among renderers of equal sorting order: the order they were enabled in.
  uint64_t enableSerial() const { return serial_; }

 private:
  Material material_;
  uint64_t serial_ = 0;
};

}  // namespace vellaby
