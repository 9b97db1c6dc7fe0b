#pragma once
// A widget that draws: a colour, whether the pointer can hit it, and its draw step. The colour a
// Selectable tints it with on hover and press is kept apart from the colour content sets.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/render_backend.h"

namespace vellaby {

class Canvas;
class RectTransform;

/// What a graphic draws with.
struct DrawContext {
  RenderBackend& backend;
  const Canvas& canvas;
  /// Opacity from the canvas groups above, 0 to 1.
  float alpha = 1;
  /// Pixels per canvas unit.
  float scale = 1;
};

class Graphic : public Component {
 public:
  void Describe(Fields& f) override;
  void Awake() override;

  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  /// The tint a button's state lays over the colour (white when none).
  Color stateTint() const { return stateTint_; }
  void SetStateTint(Color c) { stateTint_ = c; }
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  /// The colour as drawn: colour x state tint, alpha x the groups' alpha.
  Color DrawColor(const DrawContext& ctx) const;
  /// The rectangle's corners in drawable pixels (bl, br, tr, tl).
  void Corners(Vec2 out[4]) const;
  /// Hit test in drawable pixels against the rectangle.
  virtual bool Raycast(Vec2 pixels) const;
  virtual void Draw(DrawContext& ctx) = 0;

 protected:
  Color color_ = Color::White();
  Color stateTint_ = Color::White();
};

}  // namespace vellaby
