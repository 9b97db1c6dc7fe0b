#pragma once
// A text label: TrueType text in a widget's rectangle, aligned, coloured, wrapped at the
// rectangle's width (or not) and broken at line breaks. Rasterised at the pixel size it is shown
// at, so it stays sharp at any window size.
//
// A label marked `fit` never leaves its rectangle: it shrinks its font until the text fits (on
// one line when it does not wrap, wrapped at the width when it does), down to `minFontSize`, and
// at that floor wraps inside the box. The fit is made in the pixels the label is drawn in, so it
// holds at every window size; a translation longer than the English one needs nothing else.

#include <string>

#include "platform/core/math.h"
#include "platform/core/system_language.h"

#include "platform/ui/graphic.h"
#include "platform/ui/text_anchor.h"

namespace vellaby {

class Text : public Graphic {
  VELLABY_COMPONENT(Text)
 public:
  /// A font name (see FontLibrary); empty for the game's font.
  std::string font;
  int fontSize = 36;
  TextAnchor alignment = TextAnchor::UpperLeft;
  /// Wrap at the rectangle's width; otherwise lines run on past it.
  bool wrap = true;
  /// Shrink to fit the rectangle (see above).
  bool fit = false;
  /// The smallest size a fitting label shrinks to; 0 for three fifths of `fontSize`.
  int minFontSize = 0;

  void Describe(Fields& f) override;
  const std::string& text() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }

  /// Width the text wants on one line per line break, in canvas units.
  float preferredWidth() const;
  /// Height of the text as wrapped at the rectangle's width, in canvas units.
  float preferredHeight() const;
  void Draw(DrawContext& ctx) override;

  /// The text as it is set at `scale` pixels per canvas unit: its font size in pixels, its lines
  /// and the extent of the block in canvas units. What Draw draws, without a renderer.
  struct Layout {
    int pixelSize = 0;
    std::string lines;
    int wrapWidth = 0;
    Vec2 extent;
  };
  Layout LayOut(float scale = 1.0f) const;
  /// The floor a fitting label shrinks to, in canvas units.
  int FitFloor() const;

  /// The resolved font file.
  const std::string& fontFile() const;

 private:
  std::string text_;
  mutable std::string resolvedFor_ = "\x01";
  mutable std::string fontFile_;
  struct LayoutKey {
    std::string text, file;
    int maxSize = 0, minSize = 0, boxW = 0, boxH = 0;
    bool wrap = false, fit = false;
    SystemLanguage language = SystemLanguage::Unknown;
    bool operator==(const LayoutKey&) const = default;
  };
  mutable LayoutKey layoutKey_;
  mutable Layout layout_;
  mutable bool hasLayout_ = false;
};

}  // namespace vellaby
