#pragma once
// A text label: TrueType text in a widget's rectangle, aligned, coloured, wrapped at the
// rectangle's width (or not) and broken at line breaks. Rasterised at the pixel size it is shown
// at, so it stays sharp at any window size.

#include <string>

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

  void Describe(Fields& f) override;
  const std::string& text() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }

  /// Width the text wants on one line per line break, in canvas units.
  float preferredWidth() const;
  /// Height of the text as wrapped at the rectangle's width, in canvas units.
  float preferredHeight() const;
  void Draw(DrawContext& ctx) override;

  /// The resolved font file.
  const std::string& fontFile() const;

 private:
  std::string text_;
  mutable std::string resolvedFor_ = "\x01";
  mutable std::string fontFile_;
};

}  // namespace vellaby
