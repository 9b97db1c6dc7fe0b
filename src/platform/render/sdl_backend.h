#pragma once
// Draws through SDL2's renderer: the window's (hardware where there is one), or a software
// renderer on an offscreen picture for headless screenshots and benchmarks. Pictures become
// textures in the renderer's own pixel format; SVG sprites are rasterised at the density they are
// drawn at, in half-octave steps, and again when a sprite is drawn larger than its raster.

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/render/render_backend.h"

namespace vellaby {

class SdlBackend final : public RenderBackend {
 public:
  /// Draws through `renderer`, which the caller keeps alive.
  explicit SdlBackend(SDL_Renderer* renderer);
  /// A software renderer drawing into a width x height picture it owns; null with `error` set.
  static std::unique_ptr<SdlBackend> Offscreen(int width, int height, std::string* error);
  ~SdlBackend() override;

  bool drawsPixels() const override { return true; }
  void BeginFrame(int width, int height, Color clear) override;
  void SetClip(const PixelRect* clip) override;
  void FillRect(const PixelRect& rect, Color color) override;
  void DrawSprite(const SpriteData& sprite, const Vec2 quad[4], Vec2 uvMin, Vec2 uvMax, Color tint,
                  float flash, float pixelScale) override;
  Vec2 TextSize(const TextRun& run) override;
  void DrawText(const TextRun& run, const Vec2 quad[4], Color tint) override;
  void DropRasters() override;
  bool SavePng(const std::string& path, std::string* error) override;

  SDL_Renderer* sdlRenderer() const { return renderer_; }
  /// Rasterisations so far (for tests of the density cache).
  int rasterCount() const { return rasterCount_; }

 private:
  struct Raster {
    SDL_Texture* texture = nullptr;
    SDL_Texture* white = nullptr;  // same shape in white, for the flash
    SDL_Surface* surface = nullptr;  // kept until the white copy is made
    int step = 0;
  };
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
  };
  SDL_Texture* MakeTexture(SDL_Surface* surface);
  Raster* RasterFor(const SpriteData& sprite, float pixelScale);
  TextTexture* TextFor(const TextRun& run);
  void Geometry(SDL_Texture* texture, const Vec2 quad[4], Vec2 uvMin, Vec2 uvMax, Color tint);
  static void FreeRaster(Raster& r);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;  // offscreen only
  bool ownsRenderer_ = false;
  uint32_t textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
  int height_ = 0;
  uint64_t frame_ = 0;
  int rasterCount_ = 0;
  std::unordered_map<uint64_t, Raster> rasters_;
  std::map<TextRun, TextTexture> texts_;
};

}  // namespace vellaby
