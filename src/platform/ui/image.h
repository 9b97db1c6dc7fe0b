#pragma once
// A picture in a widget's rectangle: a sprite (or a plain colour without one), optionally filled
// only in part, as a bar that fills from one side.

#include <array>
#include <string_view>

#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"

namespace vellaby {

class Image : public Graphic {
  VELLABY_COMPONENT(Image)
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical };

  Sprite sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// 0 fills from the left (or bottom), 1 from the right (or top).
  int fillOrigin = 0;
  /// Keeps the sprite's shape inside the rectangle, centred.
  bool preserveAspect = false;

  void Describe(Fields& f) override;
  float fillAmount() const { return fillAmount_; }
  /// Kept within 0..1.
  void SetFillAmount(float v);
  void Draw(DrawContext& ctx) override;
  /// The sprite's natural size in canvas units (pixels at reference scale).
  Vec2 preferredSize() const { return sprite.pixelSize(); }

 private:
  float fillAmount_ = 1;
};

template <>
struct EnumNames<Image::Type> {
  static constexpr std::array<std::string_view, 2> names{"Simple", "Filled"};
};
template <>
struct EnumNames<Image::FillMethod> {
  static constexpr std::array<std::string_view, 2> names{"Horizontal", "Vertical"};
};

}  // namespace vellaby
