#pragma once
// What the renderer draws with: the SDL backend (a window's renderer, or a software renderer on an
// offscreen picture) or the null backend of headless runs, which draws nothing.
//
// Positions are drawable pixels, y up from the bottom; a quad's corners go bottom-left,
// bottom-right, top-right, top-left.

#include <string>

#include "platform/core/json.h"
#include "platform/core/math.h"
#include "platform/render/screen.h"

namespace vellaby {

struct SpriteData;

/// A text as the font rasteriser sees it.
struct TextRun {
  std::string fontFile;  // resolved path of a TrueType file
  int pixelSize = 32;
  std::string text;
  int wrapWidth = 0;  // pixels; 0 breaks lines only at line breaks
  int align = 0;      // 0 left, 1 centre, 2 right
  int language = -1;  // a SystemLanguage: whose font comes second in the chain (see fonts.h)
  bool operator<(const TextRun& o) const;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  /// False for the null backend: callers skip work that only pixels need.
  virtual bool drawsPixels() const = 0;
  /// Starts a frame of a `width` x `height` drawable, cleared to `clear`.
  virtual void BeginFrame(int width, int height, Color clear) = 0;
  /// Limits drawing to a rect; null lifts the limit.
  virtual void SetClip(const PixelRect* clip) = 0;
  virtual void FillRect(const PixelRect& rect, Color color) = 0;
  /// Draws the part `uvMin`..`uvMax` (0..1, v down from the picture's top) of a sprite over a
  /// quad, tinted; `flash` (0..1) blends it towards white. `pixelScale` is how many drawn pixels
  /// one natural pixel covers, so vector sprites can be rasterised sharp.
  virtual void DrawSprite(const SpriteData& sprite, const Vec2 quad[4], Vec2 uvMin, Vec2 uvMax,
                          Color tint, float flash, float pixelScale) = 0;
  /// The size in pixels of a text as DrawText would draw it; zero when it cannot be drawn.
  virtual Vec2 TextSize(const TextRun& run) = 0;
  virtual void DrawText(const TextRun& run, const Vec2 quad[4], Color tint) = 0;
  /// Starts rasterising a sprite at the density it will be drawn at, off the frame thread where
  /// it can. `soon`: it is drawn in the next frame, so it goes before the others.
  virtual void Preload(const SpriteData& /*sprite*/, float /*pixelScale*/, bool /*soon*/) {}
  /// Waits for the preloads (only the `soon` ones, or all) and makes their textures.
  virtual void FinishPreloads(bool /*soonOnly*/) {}
  /// True while preloads are rasterising or wait to become textures.
  virtual bool preloading() const { return false; }
  /// The pixel density changed: a sprite is rasterised afresh, at the new density, when next
  /// drawn.
  virtual void DensityChanged() {}
  /// Writes what was drawn as a PNG; false with `error` set when this backend has no pixels.
  virtual bool SavePng(const std::string& path, std::string* error) = 0;
  /// Draw calls that reached the device since BeginFrame (for the frame-time overlay).
  int drawCalls() const { return drawCalls_; }
  /// What the backend's pictures hold in memory: the state dump's "textures" member.
  virtual Json MemoryState() const {
    return Json{{"textures", 0}, {"textureBytes", 0}, {"textTextures", 0}, {"textBytes", 0},
                {"keptAlphaBytes", 0}, {"largest", Json::array()}};
  }

 protected:
  int drawCalls_ = 0;
};

class NullBackend final : public RenderBackend {
 public:
  bool drawsPixels() const override { return false; }
  void BeginFrame(int, int, Color) override {}
  void SetClip(const PixelRect*) override {}
  void FillRect(const PixelRect&, Color) override {}
  void DrawSprite(const SpriteData&, const Vec2[4], Vec2, Vec2, Color, float, float) override {}
  Vec2 TextSize(const TextRun&) override { return {}; }
  void DrawText(const TextRun&, const Vec2[4], Color) override {}
  bool SavePng(const std::string&, std::string* error) override {
    if (error) *error = "the null renderer draws no pixels";
    return false;
  }
};

}  // namespace vellaby
